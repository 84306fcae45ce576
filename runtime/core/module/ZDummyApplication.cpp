#include "runtime/core/module/ZDummyApplication.h"

#include <new>

ZDummyApplication* GetDummyApplication() {
    // Never destroyed: code that runs while the process ends may still reach it through the
    // module manager.
    alignas(ZDummyApplication) static unsigned char s_storage[sizeof(ZDummyApplication)];
    static ZDummyApplication* s_dummy = new (s_storage) ZDummyApplication();
    return s_dummy;
}
