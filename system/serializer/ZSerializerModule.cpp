#include "system/serializer/ZSerializerModule.h"

#include "system/serializer/SerializerTestTypes.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZBinarySerializer.h"
#include "system/serializer/ZJsonSerializer.h"

ZSerializerModule::ZSerializerModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Serializer")) {}

void ZSerializerModule::RegisterComponents() {
    RegisterComponent<ZBinarySerializer, ISerializer>(ZString::FromLiteral("BinarySerializer"));
    RegisterComponent<ZBinaryDeserializer, ZBinaryDeserializer, 0>(ZString::FromLiteral("BinaryDeserializer"));
    RegisterComponent<ZJsonSerializer, ISerializer>(ZString::FromLiteral("JsonSerializer"));
    RegisterSerializerTestTypes();
}
