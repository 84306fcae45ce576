// The repository key and item entities.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/repository/RepositoryTypes.h"
#include "runtime/repository/ZRepositoryKeyEntity.h"

namespace {

class RepositoryEntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterRepositoryTypes();
        RegisterRepositoryEntityTypes();
        ASSERT_TRUE(BuildNativeEntityType(GetTypeRegistry()->FindType("ZRepositoryKeyEntity"), nullptr, keyType));
        ASSERT_TRUE(BuildNativeEntityType(GetTypeRegistry()->FindType("ZRepositoryItemEntity"), nullptr, itemType));
    }
    void TearDown() override {
        keyType.Reset();
        itemType.Reset();
        DestroyEntitySlotTable();
    }
    static ZRepositoryID Id(const char* text) {
        ZGuid guid;
        ZGuid::FromString(ZString::FromCString(text), guid);
        return guid;
    }

    SNativeEntityType keyType, itemType;
};

struct SKeyListener {
    std::vector<ZEntityRef> m_aSeen;
    void On(const TEntityRef<ZRepositoryKeyEntity>& key) { m_aSeen.push_back(key.GetEntityRef()); }
};

} // namespace

TEST_F(RepositoryEntityTest, EverySetOfTheKeyRaisesItsChangeEvent) {
    ZRepositoryKeyEntity key(SEntityConstructionArgs::ForType(keyType.m_pType));
    EXPECT_TRUE(key.GetRepositoryId()->IsNull());
    const ZRepositoryID id = Id("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    const ZVariantRef value(id);
    // Without listeners the id is only stored.
    ASSERT_TRUE(key.GetEntityRef().SetProperty(0x06640B3E, &value, true));
    EXPECT_EQ(*key.GetRepositoryId(), id);
    SKeyListener listener;
    key.GetRepositoryIdChangedEvent().AddListener(RepositoryKeyChangedEvent::Delegate(&listener, &SKeyListener::On));
    ASSERT_TRUE(key.GetEntityRef().SetProperty(0x06640B3E, &value, true));
    ASSERT_TRUE(key.GetEntityRef().SetProperty(0x06640B3E, &value, true));
    ASSERT_EQ(listener.m_aSeen.size(), 2u) << "also when the id is the same";
    EXPECT_EQ(listener.m_aSeen[0], key.GetEntityRef());
    // A ZGuid value converts into the id.
    const ZGuid guid = Id("11111111-2222-3333-4444-555555555555");
    const ZVariantRef other(guid);
    ASSERT_TRUE(key.GetEntityRef().SetProperty(0x06640B3E, &other, true));
    EXPECT_EQ(ZGuid(*key.GetRepositoryId()), guid);
}

TEST_F(RepositoryEntityTest, AnItemAnswersItsIdOnRepositoryID) {
    ZRepositoryItemEntity item(SEntityConstructionArgs::ForType(itemType.m_pType));
    ZRepositoryItemEntity receiver(SEntityConstructionArgs::ForType(itemType.m_pType));
    // The item's RepositoryID output goes to the receiver's SetRepositoryID.
    ZEntityType* owned = item.GetOwnEntityType(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
    ASSERT_TRUE(ZEntityRef::ConnectPins(item.GetEntityRef().DistanceTo(receiver.GetEntityRef()), owned,
                                        Crc32Of("RepositoryID"), receiver.GetEntityType(), Crc32Of("SetRepositoryID"),
                                        ZVariant()));
    receiver.m_sId = Id("11111111-2222-3333-4444-555555555555");
    const ZVariantRef none;
    ASSERT_TRUE(item.GetEntityRef().SignalInputPin(Crc32Of("GetRepositoryID"), &none));
    EXPECT_TRUE(receiver.m_sId.IsNull()) << "an item never set answers the null id";
    const ZRepositoryID id = Id("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    const ZVariantRef value(id);
    ASSERT_TRUE(item.GetEntityRef().SignalInputPin(Crc32Of("SetRepositoryID"), &value));
    SetPinSignallingEnabled(false);
    item.GetEntityRef().SignalInputPin(Crc32Of("GetRepositoryID"), &none);
    SetPinSignallingEnabled(true);
    EXPECT_TRUE(receiver.m_sId.IsNull()) << "nothing while pin signalling is off";
    item.GetEntityRef().SignalInputPin(Crc32Of("GetRepositoryID"), &none);
    EXPECT_EQ(receiver.m_sId, id);
}
