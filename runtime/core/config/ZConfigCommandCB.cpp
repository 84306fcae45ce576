#include "runtime/core/config/ZConfigCommandCB.h"

void ZConfigCommandCB::Execute(int32_t argc, const char* const* argv) {
    if (m_pCallback != nullptr) m_pCallback(argc, argv, m_pUserData);
}
