#pragma once
// Registers the reflected types of "system._shared" with the type registry: SCurveKey, ZCurve,
// ZGameTime, STypeReference, SEntityPropertyDescriptor, SEntityPinDescriptor,
// SExposedEntityDescriptor, SExposedEntityTypeDescriptor, SExposedTypeInfo,
// SEntityTypeDescriptor, the TArray instances of these records, and the attribute-override map
// TMap<ZString,TArray<ZString>> with its pair. Registering again changes nothing.
void RegisterSharedTypes();
