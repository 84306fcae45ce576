#pragma once
// The registry of installed localization resources ("LOCR"): each registered text list with its
// resource table index and, for a resource that built every language, the array of all its lists.
// The UI searches every registered list when it looks a text up by key (FindLocalizedText), and the
// resource manager reloads every registered resource when the text language changes (each is also
// entered in the resource manager's language-resource table, keyed by its id).
//
// Locks: the registry has its own lock, never held while the resource manager is called. A lookup
// over every list first takes the localization manager's lock in shared mode (the text-language
// switch holds it exclusively), then the registry's.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/localization/LocalizedText.h"

// Enters the list (and its all-languages array, or null) under the resource's table index, and the
// resource in the resource manager's language-resource table.
void RegisterLocalizationResource(ZTextList* list, int32_t resourceIndex, TArray<ZTextList*>* allLanguages);
// Takes the list out of both; returns its all-languages array, or null (also for a list that is not
// registered).
TArray<ZTextList*>* UnregisterLocalizationResource(ZTextList* list);
uint32_t GetLocalizationResourceCount();

// Looks the id up in every registered list, in registration order (TextListFindTextWithHookResult):
// the first list that has a text wins. False, with out unchanged, when none has it.
bool FindTextInLocalizationResources(uint32_t id, ZString& out, int32_t* hookResult = nullptr);
