#pragma once
// The "System.Net" module. Its components, created by qualified name through the module manager
// ("System.Net.Socket", "System.Net.SocketInputStream"):
//   "Socket"             ZSocket, seen as ZSocket; no arguments
//   "SocketInputStream"  ZSocketInputStream, seen as IInputStream; argument 0 is the Socket (ZSocket*)
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemNetModule final : public ZSimpleModuleBase {
public:
    ZSystemNetModule();

    void RegisterComponents() override;
};
