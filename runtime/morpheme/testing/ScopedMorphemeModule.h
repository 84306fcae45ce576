#pragma once
// Test support (header only; include it from tests only): the runtime morpheme module started for
// the object's lifetime, so that its mediator, installers and anim player manager exist as they do
// in the program. Made after the resource system (and the game loop manager, for the manager's
// frame updates) it uses, so that it goes before them.
#include "runtime/morpheme/ZRuntimeMorphemeModule.h"

class ZScopedMorphemeModule {
public:
    ZScopedMorphemeModule() { m_Module.Initialize(); }
    ~ZScopedMorphemeModule() { m_Module.Shutdown(); }
    ZScopedMorphemeModule(const ZScopedMorphemeModule&) = delete;
    ZScopedMorphemeModule& operator=(const ZScopedMorphemeModule&) = delete;

    ZRuntimeMorphemeModule& Module() { return m_Module; }

private:
    ZRuntimeMorphemeModule m_Module;
};
