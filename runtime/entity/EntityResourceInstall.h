#pragma once
// The shapes shared by the entity resource installers.
//
// Every entity installer ends the same way: a pending resource without a table entry installs
// nothing; otherwise the object that the builder made is stored in the entry, which ends Valid
// with it, or Failed without one (its dependencies released) when the builder made none (the
// builder reports the reason). Install answers true in every case.
//
// Bodies that are BIN1 records read in place ("CPPT", "CBLU", "ECPB"): the body is relocated
// inside the resource's own data block, with the type-id, runtime-id and resource-pointer segments
// applied, and checked against the root record's type (every string, array and variant must lie
// inside the block, every reference number must name a reference of the resource); then the
// installed object is built from the record. Bodies read into a block of their own ("TEMP",
// "TBLU") go through ReadEntityResourceRecordBlock. Resources without a BIN1 body ("ECPT",
// "ASEB", "ASET", "ERES") build from the reader alone.
#include <cstdint>
#include <initializer_list>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

class ZResourceReader;

// The four-letter types of the entity resources.
inline constexpr uint32_t kCppEntityTypeResource = MakeResourceType("CPPT");
inline constexpr uint32_t kCppEntityBlueprintResource = MakeResourceType("CBLU");
inline constexpr uint32_t kExtendedEntityTypeResource = MakeResourceType("ECPT");
inline constexpr uint32_t kExtendedEntityBlueprintResource = MakeResourceType("ECPB");
inline constexpr uint32_t kAspectEntityTypeResource = MakeResourceType("ASET");
inline constexpr uint32_t kAspectEntityBlueprintResource = MakeResourceType("ASEB");
inline constexpr uint32_t kTemplateEntityTypeResource = MakeResourceType("TEMP");
inline constexpr uint32_t kTemplateEntityBlueprintResource = MakeResourceType("TBLU");
inline constexpr uint32_t kEntityResourceResource = MakeResourceType("ERES");

// Whether a resource type's installed object is an IEntityBlueprintFactory ("CBLU", "ECPB",
// "ASEB", "TBLU"), or an IEntityFactory ("CPPT", "ECPT", "ASET", "TEMP").
bool IsEntityBlueprintResourceType(uint32_t type);
bool IsEntityTypeResourceType(uint32_t type);

// Builds the installed object; null when it cannot be built (the builder reports why).
using EntityResourceObjectBuilder = void* (*)(const ZResourceReader& reader, const ZRuntimeResourceID& own,
                                              void* context);
// The same from the root record of a body read in place (in the data block, which goes when the
// install ends).
using EntityResourceBuilder = void* (*)(void* record, const ZResourceReader& reader, const ZRuntimeResourceID& own,
                                        void* context);

// Installs what build makes from the reader.
bool InstallEntityResource(SResourcePending& pending, EntityResourceObjectBuilder build, void* context,
                           const char* kind);
// Reads the pending resource's body in place as a rootType record and installs what build makes.
bool InstallEntityResourceInPlace(SResourcePending& pending, TypeID rootType, EntityResourceBuilder build,
                                  void* context, const char* kind);

// The body as a rootType record in a block of its own: a block of the BIN1 header's data size
// and alignment from the default allocator, filled by a checked read with the type-id, runtime-id
// and resource-pointer segments applied; the counted pointers of the resource-pointer fields go
// to pointers (the fields hold no reference of their own). Free the block with MemFree. Null,
// with a message naming the resource, when the body does not read.
void* ReadEntityResourceRecordBlock(const ZResourceReader& reader, TypeID rootType, const ZRuntimeResourceID& own,
                                    const char* kind, TArray<ZResourcePtr>* pointers);

// The body of an "ASEB" or "ASET" resource: 32-bit little-endian positions in the reference list.
// False, with a message, when the body's size is not a whole number of positions.
bool ReadEntityResourcePositions(const ZResourceReader& reader, const ZRuntimeResourceID& own, const char* kind,
                                 TArray<uint32_t>& positions);

// The resource that reference position of the reader names, with a reference of its own, when
// it is installed (Valid) with an object and of one of the types; otherwise an empty pointer and
// a message naming the resource (own, kind) and what the reference is for (role). Positions come
// from resource data and are checked against the reader's list.
ZResourcePtr GetInstalledEntityReference(const ZResourceReader& reader, int64_t position,
                                         std::initializer_list<uint32_t> types, const ZRuntimeResourceID& own,
                                         const char* kind, const char* role);

// Registers the module's entity resource installers with the manager (the current one when
// null), in the module's order: "CPPT", "CBLU", "ECPT", "ECPB", "ASET", "ASEB", "TEMP", "TBLU",
// "ERES"; and unregisters them. The entity module's start and shutdown call these.
void RegisterEntityResourceInstallers(ZResourceManager* manager = nullptr);
void UnregisterEntityResourceInstallers();
// The module's static installer of a type (one of the nine above), or null.
IResourceInstaller* GetEntityResourceInstaller(uint32_t type);
