#include "game/main/levelflow/ISavableEntity.h"

#include "runtime/entity/EntityTypeRegistration.h"

namespace {

constinit STypeNameBuffer s_SavableName("ISavableEntity");
ZClassTypeInfo s_SavableType;

} // namespace

void RegisterSavableEntityTypes() {
    static const bool s_bDescribed = [] {
        static const STypeBase s_aBases[] = {{TypeOf<IComponentInterface>(), 0}};
        DescribeEntityInterface<ISavableEntity>(s_SavableType, s_SavableName, s_aBases, 1);
        return true;
    }();
    (void)s_bDescribed;
    RegisterTypesOnce({&s_SavableType});
}
