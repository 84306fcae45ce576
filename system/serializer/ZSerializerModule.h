#pragma once
// The "System.Serializer" module. Its components, created as "System.Serializer.<name>":
//   "BinarySerializer"   ZBinarySerializer, seen as ISerializer; arguments: the IOutputStream,
//                        then the byte order (1 little-endian, the default; 0 big-endian);
//   "BinaryDeserializer" ZBinaryDeserializer, seen as itself; no arguments;
//   "JsonSerializer"     ZJsonSerializer, seen as ISerializer; argument: the ITextWriter.
// Registering the components also registers the serializer test types (SerializerTestTypes.h).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSerializerModule final : public ZSimpleModuleBase {
public:
    ZSerializerModule();
    void RegisterComponents() override;
};
