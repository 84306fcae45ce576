#include "game/ai/ZDisableGridArea.h"

#include "game/ai/ZQK5GridManager.h"

ZDisableGridArea::~ZDisableGridArea() {
    // An area destroyed while applied leaves no entry behind that names it.
    if (IsApplied()) Withdraw();
}

void ZDisableGridArea::Start() {
    MarkBaseHookCalled();
    m_nState |= kStateActive;
    if (m_bDisabledFromStart) Apply();
}

void ZDisableGridArea::Stop() {
    MarkBaseHookCalled();
    m_nState &= uint8_t(~kStateActive);
    Withdraw();
}

void ZDisableGridArea::Apply() {
    if (IsApplied()) return;
    m_nState |= kStateApplied;
    if (ZQK5GridManager* manager = ZQK5GridManager::GetInstance(); manager != nullptr) {
        manager->AddDisableArea(GetEntityRefDirect(), this);
        manager->MarkValidityChanged();
    }
}

void ZDisableGridArea::Withdraw() {
    if (!IsApplied()) return;
    m_nState &= uint8_t(~kStateApplied);
    if (ZQK5GridManager* manager = ZQK5GridManager::GetInstance(); manager != nullptr) {
        manager->RemoveDisableArea(GetEntityRefDirect());
        manager->MarkValidityChanged();
    }
}

void ZDisableGridArea::OnApplyPin() {
    if (IsActive()) Apply();
}

void ZDisableGridArea::OnWithdrawPin() {
    if (IsActive()) Withdraw();
}
