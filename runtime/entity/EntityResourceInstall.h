#pragma once
// The shape shared by the entity resource installers whose bodies are BIN1 records read in place
// ("CPPT", "CBLU"): the body is relocated inside the resource's own data block, with the type-id,
// runtime-id and resource-pointer segments applied, and checked against the root record's type
// (every string, array and variant must lie inside the block, every reference number must name a
// reference of the resource); then the installed object is built from the record. A resource
// whose body does not read, or whose record does not build, ends Failed without an object (its
// dependencies released); one that builds ends Valid with the object. Install answers true in
// every case. A pending resource without a table entry installs nothing.
#include <cstdint>

#include "runtime/core/reflection/TypeID.h"
#include "runtime/resource/IResourceInstaller.h"

class ZResourceReader;

// Builds the installed object from the root record (in the data block, which goes when the
// install ends); null when it cannot be built (the reason is reported by the builder).
using EntityResourceBuilder = void* (*)(void* record, const ZResourceReader& reader, const ZRuntimeResourceID& own,
                                        void* context);

// Reads the pending resource's body as a rootType record and installs what build makes.
bool InstallEntityResourceInPlace(SResourcePending& pending, TypeID rootType, EntityResourceBuilder build,
                                  void* context, const char* kind);

// Registers the module's entity resource installers ("CBLU", "CPPT") with the manager (the current
// one when null), and unregisters them. The entity module's start and shutdown call these.
void RegisterEntityResourceInstallers(ZResourceManager* manager = nullptr);
void UnregisterEntityResourceInstallers();
