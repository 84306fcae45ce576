#pragma once
// The physics kit's foundation: the one allocator and the one error report that every part of
// the kit uses. There is at most one foundation in the process; it must be released last, after
// every physics object, cooking object, scene, mesh and material the kit made.
//
// While the foundation exists, all memory of the kit and of the rigid-body library beneath it
// (Bullet's aligned allocation hooks) comes from the foundation's allocator. Objects of that
// library made before the foundation or freed after it must therefore not exist across its
// lifetime.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace platform {

// Where the kit's memory comes from. Called from any thread that runs kit work; must be
// thread-safe and answer 16-byte aligned blocks.
class PhysicsAllocatorCallback {
public:
    virtual ~PhysicsAllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* fileName, int line) = 0;
    virtual void deallocate(void* block) = 0;
};

// Where the kit's errors, warnings and diagnostics go (from any thread).
class PhysicsErrorCallback {
public:
    virtual ~PhysicsErrorCallback() = default;
    virtual void reportError(uint32_t code, const char* message, const char* fileName, int line) = 0;
};

class PhysicsFoundation {
public:
    PhysicsAllocatorCallback& getAllocatorCallback() const { return *m_pAllocator; }
    PhysicsErrorCallback& getErrorCallback() const { return *m_pErrorCallback; }
    // Releases the foundation; null and the allocation hooks are restored.
    void release();

private:
    friend PhysicsFoundation* CreatePhysicsFoundation(uint32_t, PhysicsAllocatorCallback&, PhysicsErrorCallback&);
    PhysicsFoundation(PhysicsAllocatorCallback& allocator, PhysicsErrorCallback& errors)
        : m_pAllocator(&allocator), m_pErrorCallback(&errors) {}
    ~PhysicsFoundation() = default;

    PhysicsAllocatorCallback* m_pAllocator;
    PhysicsErrorCallback* m_pErrorCallback;
};

// Creates the process's foundation. Null (with a line on standard error, there being no report
// yet) when the version is not kFoundationVersion or a foundation already exists.
PhysicsFoundation* CreatePhysicsFoundation(uint32_t version, PhysicsAllocatorCallback& allocator,
                                           PhysicsErrorCallback& errorCallback);
// The foundation, or null.
PhysicsFoundation* GetPhysicsFoundation();

namespace physics_detail {

// Reports through the foundation's error callback (printf-style); nothing without a foundation.
void ReportError(uint32_t code, const char* fileName, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Memory of the foundation's allocator (16-byte aligned); a failed allocation is reported as out
// of memory and answers null.
void* Allocate(size_t size, const char* typeName, const char* fileName, int line);
void Deallocate(void* block);

template <typename T, typename... Args>
T* New(Args&&... args) {
    void* block = Allocate(sizeof(T), "physics object", __FILE__, __LINE__);
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}
template <typename T>
void Delete(T* object) {
    if (object == nullptr) return;
    object->~T();
    Deallocate(object);
}

} // namespace physics_detail

#define VANTOR_PHYSICS_ERROR(code, ...) ::platform::physics_detail::ReportError((code), __FILE__, __LINE__, __VA_ARGS__)

} // namespace platform
