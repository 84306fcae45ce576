#pragma once
// Tasks and the CPU dispatcher: how the physics kit hands its work to the program's own job
// system. A scene is given a dispatcher; every piece of simulation work (and every light task
// whose references run out) is submitted to it, and the dispatcher runs the task's run and then
// its release on one of its threads.
#include <atomic>
#include <cstdint>

namespace platform {

class PhysicsTaskManager;

class PhysicsBaseTask {
public:
    virtual ~PhysicsBaseTask() = default;
    // The task's work.
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    // Called by the dispatcher after run; the task may be reused or freed from here on.
    virtual void release() = 0;

    PhysicsTaskManager* getTaskManager() const { return m_pTaskManager; }

protected:
    PhysicsTaskManager* m_pTaskManager = nullptr;
};

// The program's job system as the kit sees it.
class PhysicsCpuDispatcher {
public:
    virtual ~PhysicsCpuDispatcher() = default;
    // Runs task.run() and then task.release() on some thread, later.
    virtual void submitTask(PhysicsBaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// Hands light tasks whose references reach zero to a dispatcher. One per scene.
class PhysicsTaskManager {
public:
    explicit PhysicsTaskManager(PhysicsCpuDispatcher* dispatcher) : m_pDispatcher(dispatcher) {}
    PhysicsCpuDispatcher* getCpuDispatcher() const { return m_pDispatcher; }
    void submitToDispatcher(PhysicsBaseTask& task) {
        if (m_pDispatcher != nullptr) m_pDispatcher->submitTask(task);
        else {
            task.run();
            task.release();
        }
    }

private:
    PhysicsCpuDispatcher* m_pDispatcher;
};

// A task that is submitted when its reference count drops to zero, and that removes a reference
// from its continuation (if any) when it is released. Reference counts are atomic.
class PhysicsLightCpuTask : public PhysicsBaseTask {
public:
    // Binds the task to a task manager and a continuation (which gains one reference) and sets
    // the count to 1.
    void setContinuation(PhysicsTaskManager& taskManager, PhysicsBaseTask* continuation) {
        m_pTaskManager = &taskManager;
        m_pContinuation = continuation;
        if (continuation != nullptr) continuation->addReference();
        m_nReferences.store(1, std::memory_order_release);
    }
    PhysicsBaseTask* getContinuation() const { return m_pContinuation; }
    // Arms the task by hand: task manager, continuation and count, all as given (no count is
    // taken on the continuation).
    void setTaskManagerAndCount(PhysicsTaskManager* taskManager, PhysicsBaseTask* continuation, int32_t references) {
        m_pTaskManager = taskManager;
        m_pContinuation = continuation;
        m_nReferences.store(references, std::memory_order_release);
    }

    void addReference() override { m_nReferences.fetch_add(1, std::memory_order_acq_rel); }
    void removeReference() override {
        if (m_nReferences.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_pTaskManager != nullptr) {
            m_pTaskManager->submitToDispatcher(*this);
        }
    }
    int32_t getReference() const override { return m_nReferences.load(std::memory_order_acquire); }
    void release() override {
        if (m_pContinuation == nullptr) return;
        PhysicsBaseTask* continuation = m_pContinuation;
        m_pContinuation = nullptr;
        continuation->removeReference();
    }

protected:
    PhysicsBaseTask* m_pContinuation = nullptr;
    std::atomic<int32_t> m_nReferences{0};
};

} // namespace platform
