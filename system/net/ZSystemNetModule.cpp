#include "system/net/ZSystemNetModule.h"

#include "system/net/ZSocket.h"
#include "system/net/ZSocketInputStream.h"

ZSystemNetModule::ZSystemNetModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Net")) {}

void ZSystemNetModule::RegisterComponents() {
    RegisterComponent<ZSocket, ZSocket, 0>(ZString::FromLiteral("Socket"));
    RegisterComponent<ZSocketInputStream, IInputStream, 1>(ZString::FromLiteral("SocketInputStream"));
}
