#pragma once
// The "System.Compression" module: offers "CompressedOutputStream" (ZCompressedOutputStream, seen
// as IOutputStream) and "CompressedInputStream" (ZCompressedInputStream, seen as IInputStream),
// created as "System.Compression.<name>" through the module manager.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemCompressionModule final : public ZSimpleModuleBase {
public:
    ZSystemCompressionModule();
    void RegisterComponents() override;
};
