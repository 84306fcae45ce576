// What the main game module adds to the AI's node queries: the terms its users build.
#include "game/ai/ZGridNodeQuery.h"

void ZGridNodeQuery::AddTerm(SGridNodeQueryTerm* term) {
    if (term == nullptr || m_aTerms.Contains(term)) return;
    m_aTerms.PushBack(term);
}
