// Pins: signalling output and input pins, connecting and disconnecting them, the property and
// forwarding pin bodies, and the named tables of composite entities (exposed entities, subsets).
#include <cstring>
#include <new>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"

namespace {

uint32_t NameID(const ZString& name) { return Crc32(name.CStr(), name.Length()); }

// One connection of a signal, taken before the first handler runs, so that handlers may connect
// and disconnect pins (of this entity too) while the pin is being signalled. A constant value is
// copied with it: plain values of up to 16 bytes as bytes (no allocation), others by value.
struct SSignalStep {
    int64_t m_nOffset = 0;
    const SEntityPinHandler* m_pHandler = nullptr;
    ZVariantRef m_Constant; // empty: the caller's argument is passed
    uint64_t m_aBytes[2];
    ZVariant m_Copy;

    void TakeConstant(const ZVariant& constant) {
        if (constant.IsEmpty()) return;
        const TypeID type = constant.GetTypeID();
        if (type == TypeOf<TStringLiteral>()) {
            m_Constant = ZVariantRef(type, constant.GetData()); // the literal's characters live forever
            return;
        }
        const ZTypeInfo* info = GetTypeInfo(type);
        // Pointer kinds hold their 8-byte value; types without destructor are plain bytes.
        const bool plain = type->IsPointer() ||
                           (info != nullptr && info->m_nSize <= sizeof m_aBytes && info->m_nAlignment <= 8 &&
                            (info->m_pOperations == nullptr || info->m_pOperations->m_pDestruct == nullptr));
        if (plain) {
            std::memcpy(m_aBytes, constant.GetData(), type->IsPointer() ? sizeof(void*) : info->m_nSize);
            m_Constant = ZVariantRef(type, m_aBytes);
        } else {
            m_Copy = constant;
            m_Constant = ZVariantRef(m_Copy.GetTypeID(), m_Copy.GetData());
        }
    }
};

constexpr uint32_t kInlineSignalSteps = 16;

// Walks the run of entries of one id that starts at first.
template <typename TEntry, typename TVisit>
void ForEachOfId(const TArray<TEntry>& table, const TEntry* first, uint32_t id, TVisit visit) {
    for (const TEntry* entry = first; entry != table.End() && entry->m_nPinID == id; ++entry) visit(*entry);
}

} // namespace

// ---- handler bodies -----------------------------------------------------------------------------

void CallStandardPinHandler(SEntityPinMethod method, void* target, const ZVariantRef* argument, uint32_t extra) {
    entity_pin_detail::Invoke<const ZVariantRef*, uint32_t>(method, target, argument, extra);
}

SEntityPinMethod GetPropertyPinMethod() { return entity_pin_detail::ToPinMethod(&ZEntityImpl::OnPropertyPin); }
SEntityPinMethod GetForwardingPinMethod() { return entity_pin_detail::ToPinMethod(&ZEntityImpl::OnForwardingPin); }

SEntityPinHandler MakePropertyPinHandler(uint32_t propertyID) {
    return MakeStandardPinHandler(&ZEntityImpl::OnPropertyPin, propertyID);
}

SEntityPinHandler MakeForwardingPinHandler(uint32_t outputID) {
    return MakeStandardPinHandler(&ZEntityImpl::OnForwardingPin, outputID);
}

STypeHandler MakeInputPinRecord(uint32_t pinID, const SEntityPinHandler& handler) {
    STypeHandler record;
    record.m_nID = pinID;
    std::memcpy(static_cast<void*>(&record.m_Handler), &handler, sizeof handler);
    return record;
}

void ZEntityImpl::OnPropertyPin(const ZVariantRef* argument, uint32_t propertyID) {
    GetEntityRefDirect().SetProperty(propertyID, argument, (m_nEntityState & STATE_INITIALIZED) != 0);
}

void ZEntityImpl::OnForwardingPin(const ZVariantRef* argument, uint32_t outputID) {
    if (IsPinSignallingEnabled()) GetEntityRefDirect().SignalOutputPin(outputID, argument);
}

// ---- signalling ---------------------------------------------------------------------------------

void ZEntityRef::SignalOutputPin(uint32_t id, const ZVariantRef* argument) const {
    const ZEntityType* record = GetEntityType();
    if (record == nullptr || record->m_pOutputPinConnections == nullptr) return;
    const TArray<SEntityPinEntry>& table = *record->m_pOutputPinConnections;
    const SEntityPinEntry* first = record->FindOutputPinConnections(id);
    if (first == nullptr) return;
    uint32_t count = 0;
    ForEachOfId(table, first, id, [&](const SEntityPinEntry&) { ++count; });

    SSignalStep inlineSteps[kInlineSignalSteps];
    TArray<SSignalStep> heapSteps;
    SSignalStep* steps = inlineSteps;
    if (count > kInlineSignalSteps) {
        heapSteps.Resize(count);
        steps = heapSteps.Data();
    }
    uint32_t n = 0;
    ForEachOfId(table, first, id, [&](const SEntityPinEntry& connection) {
        SSignalStep& step = steps[n++];
        step.m_nOffset = connection.m_nOffset;
        step.m_pHandler = connection.m_pHandler;
        step.m_Constant = ZVariantRef();
        step.TakeConstant(connection.m_ConstantValue);
    });

    for (uint32_t i = 0; i < n; ++i) {
        const SSignalStep& step = steps[i];
        if (step.m_pHandler == nullptr || step.m_pHandler->m_pCall == nullptr) continue;
        step.m_pHandler->Call(At(step.m_nOffset), step.m_Constant.IsEmpty() ? argument : &step.m_Constant);
    }
}

bool ZEntityRef::SignalInputPin(uint32_t id, const ZVariantRef* argument) const {
    const ZEntityType* record = GetEntityType();
    if (record == nullptr || record->m_pInputPins == nullptr) return false;
    const SEntityPinEntry* first = record->FindInputPin(id);
    if (first == nullptr) return false;
    // By position, reading the table afresh each time: a handler must not leave a dangling walk.
    uint32_t index = uint32_t(first - record->m_pInputPins->Data());
    for (;; ++index) {
        const ZEntityType* current = GetEntityType();
        if (current == nullptr || current->m_pInputPins == nullptr || index >= current->m_pInputPins->Size()) break;
        const SEntityPinEntry& entry = (*current->m_pInputPins)[index];
        if (entry.m_nPinID != id) break;
        const int64_t offset = entry.m_nOffset;
        const SEntityPinHandler* handler = entry.m_pHandler;
        if (handler != nullptr && handler->m_pCall != nullptr) handler->Call(At(offset), argument);
    }
    return true;
}

void ZEntityImpl::SignalOutputPin(uint32_t id) { SignalOutputPin(id, nullptr); }

void ZEntityImpl::SignalOutputPin(uint32_t id, const ZVariantRef* argument) {
    if (!IsPinSignallingEnabled()) return;
    const ZVariantRef empty(TypeOf<void>(), nullptr);
    GetEntityRefDirect().SignalOutputPin(id, argument != nullptr ? argument : &empty);
}

void ZEntityImpl::SignalOutputPinByName(const ZString& name) { SignalOutputPin(NameID(name), nullptr); }

void ZEntityImpl::SignalOutputPinByName(const ZString& name, const ZVariantRef* argument) {
    SignalOutputPin(NameID(name), argument);
}

bool ZEntityImpl::SignalInputPin(uint32_t id) {
    const ZVariantRef empty(TypeOf<void>(), nullptr);
    return GetEntityRefDirect().SignalInputPin(id, &empty);
}

bool ZEntityImpl::HasOutputPinConnections(uint32_t id) const {
    const ZEntityType* record = GetEntityType();
    return record != nullptr && record->HasOutputPinConnections(id);
}

// ---- connecting ---------------------------------------------------------------------------------

bool ZEntityRef::ConnectPins(int64_t distance, ZEntityType* source, uint32_t outputID, ZEntityType* target,
                             uint32_t inputID, const ZVariant& constant) {
    if (source == nullptr || target == nullptr || target->FindInputPin(inputID) == nullptr) return false;
    source->EnsureOwnTables(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
    TArray<SEntityPinEntry>& connections = *source->m_pOutputPinConnections;
    // The target's input entries by position: when source and target are one record, inserting
    // connections does not move its input pins, but positions stay right whatever happens.
    const uint32_t firstInput = uint32_t(target->FindInputPin(inputID) - target->m_pInputPins->Data());
    for (uint32_t k = firstInput; k < target->m_pInputPins->Size(); ++k) {
        const SEntityPinEntry& input = (*target->m_pInputPins)[k];
        if (input.m_nPinID != inputID) break;
        SEntityPinEntry connection;
        connection.m_nOffset = distance + input.m_nOffset;
        connection.m_pHandler = input.m_pHandler;
        connection.m_ConstantValue = constant;
        connection.m_nPinID = outputID;
        SEntityPinEntry* existing = source->FindOutputPinConnections(outputID);
        if (existing != nullptr) {
            connections.Insert(existing, std::move(connection));
        } else {
            connections.PushBack(std::move(connection));
        }
    }
    return true;
}

bool ZEntityRef::ConnectPinsByName(int64_t distance, ZEntityType* source, const ZString& outputName,
                                   ZEntityType* target, const ZString& inputName, const ZVariant& constant) {
    return ConnectPins(distance, source, NameID(outputName), target, NameID(inputName), constant);
}

bool ZEntityRef::DisconnectPins(int64_t distance, ZEntityType* source, uint32_t outputID, ZEntityType* target,
                                uint32_t inputID) {
    if (source == nullptr || target == nullptr || !source->IsOwnedByEntity() ||
        source->IsShared(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS) || source->m_pOutputPinConnections == nullptr) {
        return false;
    }
    const SEntityPinEntry* firstInput = target->FindInputPin(inputID);
    if (firstInput == nullptr) return false;
    TArray<SEntityPinEntry>& connections = *source->m_pOutputPinConnections;
    bool removed = false;
    for (uint32_t k = uint32_t(firstInput - target->m_pInputPins->Data()); k < target->m_pInputPins->Size(); ++k) {
        const SEntityPinEntry& input = (*target->m_pInputPins)[k];
        if (input.m_nPinID != inputID) break;
        const int64_t wanted = distance + input.m_nOffset;
        for (uint32_t c = 0; c < connections.Size(); ++c) {
            const SEntityPinEntry& connection = connections[c];
            if (connection.m_nPinID != outputID || connection.m_nOffset != wanted) continue;
            if (connection.m_pHandler == nullptr || input.m_pHandler == nullptr) continue;
            if (!(connection.m_pHandler->m_Method == input.m_pHandler->m_Method)) continue;
            connections.EraseAt(connections.Data() + c);
            removed = true;
            break;
        }
    }
    return removed;
}

int32_t ZEntityType::GetInputPinProxyIndex(uint32_t id) const {
    const SEntityPinEntry* first = FindInputPin(id);
    if (first == nullptr) return -1;
    const SEntityPinMethod forwarding = GetForwardingPinMethod();
    int32_t result = -1;
    ForEachOfId(*m_pInputPins, first, id, [&](const SEntityPinEntry& entry) {
        if (result != -1 || entry.m_pHandler == nullptr) return;
        // The entity object itself lies just below its reference (its vtable pointer).
        if (entry.m_nOffset != -int64_t(sizeof(void*))) return;
        if (entry.m_pHandler->m_Method.m_nFunction == forwarding.m_nFunction &&
            entry.m_pHandler->m_Method.m_nAdjustment == 0) {
            result = int32_t(entry.m_pHandler->m_nExtra);
        }
    });
    return result;
}

void InsertPinEntry(TArray<SEntityPinEntry>& table, SEntityPinEntry&& entry) {
    for (SEntityPinEntry& existing : table) {
        if (existing.m_nPinID == entry.m_nPinID) {
            table.Insert(&existing, std::move(entry));
            return;
        }
    }
    table.PushBack(std::move(entry));
}

// ---- subsets ------------------------------------------------------------------------------------

SEntitySubsetEntry* ZEntityType::AddSubset(const ZString& name, uint32_t flags) {
    if (SEntitySubsetEntry* existing = FindSubset(name)) return existing;
    EnsureOwnTables(SHARED_SUBSETS);
    SEntitySubsetEntry entry;
    entry.m_sName = name;
    entry.m_nFlags = flags;
    m_pSubsets->PushBack(std::move(entry));
    return FindSubset(name);
}

void ZEntityType::AddSubsetMember(SEntitySubsetEntry* destination, const ZEntityType* member, int64_t distance) {
    if (destination == nullptr || member == nullptr) return;
    const SEntitySubsetEntry* own = member->FindSubset(destination->m_sName);
    if (own == nullptr) return; // callers guarantee one; a member without it adds nothing
    const uint32_t n = own->m_aMembers.Size();
    const uint32_t m = own->m_aNested.Size();
    const bool self = (own->m_nFlags & SUBSET_INCLUDES_SELF) != 0;
    if (n == 0 && m == 0 && !self) return;
    if ((n == 0 && m == 0) || (own->m_nFlags & SUBSET_JOINS_AS_ITSELF) != 0) {
        destination->m_aMembers.PushBack(distance);
    } else if (self || n > 2 || m > 0) {
        destination->m_aNested.PushBack(SEntityNestedSubset{distance, own});
    } else {
        for (const int64_t memberDistance : own->m_aMembers) destination->m_aMembers.PushBack(distance + memberDistance);
    }
}

void CollectSubsetEntities(const ZEntityRef& base, const SEntitySubsetEntry& subset, bool skipSelf,
                           TArray<ZEntityRef>& out) {
    if (!skipSelf && (subset.m_nFlags & SUBSET_INCLUDES_SELF) != 0) out.PushBack(base);
    for (const int64_t distance : subset.m_aMembers) out.PushBack(base.Offset(distance));
    for (const SEntityNestedSubset& nested : subset.m_aNested) {
        if (nested.m_pSubset != nullptr) CollectSubsetEntities(base.Offset(nested.m_nOffset), *nested.m_pSubset, false, out);
    }
}
