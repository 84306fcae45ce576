#pragma once
// The "System.Pusher" module. It owns the one pusher (ZPusher), constructed in static storage
// when the module registers its components and destroyed when the module shuts down (which gives
// back the channel references). The pusher is reached through GetPusher() or created by name as
// "System.Pusher.Pusher" (seen as IPusher; every request answers the same static object, whose
// Release does nothing).
#include "runtime/core/module/ZSimpleModuleBase.h"
#include "system/pusher/IPusher.h"

class ZSystemPusherModule final : public ZSimpleModuleBase {
public:
    ZSystemPusherModule();

    void RegisterComponents() override;
    void Shutdown() override;

private:
    bool m_bOwnsPusher = false;
};

// The pusher while "System.Pusher" is initialised, else null.
IPusher* GetPusher();
