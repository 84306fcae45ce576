#include "runtime/physics/ZWindManager.h"

ZWindManager& GetWindManager() {
    static ZWindManager manager;
    return manager;
}
