// Behaviour fibers: waits in game time, cancellation, restarts, nesting, the stack's objects on
// destruction and the overflow mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/ZFiber.h"

namespace {

ZGameTime At(double seconds) { return ZGameTime::FromSeconds(seconds); }

// A body that records its steps and waits a second between them until cancelled.
struct SWaitingBody {
    std::vector<std::string> steps;
    ZGameTime now;       // the time the test resumes with (the body waits from it)
    int32_t rounds = 0;  // 0: until cancelled
    bool sawCancel = false;

    static void Run(void* argument) {
        auto* body = static_cast<SWaitingBody*>(argument);
        body->steps.push_back("start");
        for (int32_t i = 0; body->rounds == 0 || i < body->rounds; ++i) {
            ZFiber::Wait(body->now, 1.0f);
            if (ZFiber::IsCancelling()) {
                body->sawCancel = true;
                break;
            }
            body->steps.push_back("woke");
        }
        body->steps.push_back("end");
    }
};

TEST(ZFiber, ResumeRunsOnlyFromTheWakeTimeAndWaitsSuspendInGameTime) {
    SWaitingBody body;
    body.rounds = 2;
    ZFiber fiber(&SWaitingBody::Run, &body);
    EXPECT_EQ(fiber.GetState(), ZFiber::STATE_CREATED);
    EXPECT_FALSE(fiber.HasStack()); // the stack comes with the first resume
    body.now = At(10.0);
    EXPECT_FALSE(fiber.Resume(body.now));
    EXPECT_EQ(fiber.GetState(), ZFiber::STATE_RUNNING);
    EXPECT_TRUE(fiber.HasStack());
    EXPECT_EQ(fiber.GetWakeTime(), At(11.0).m_nTicks);
    EXPECT_EQ(body.steps, (std::vector<std::string>{"start"}));
    // Before the wake time: nothing runs.
    EXPECT_FALSE(fiber.Resume(ZGameTime{At(11.0).m_nTicks - 1}));
    EXPECT_EQ(body.steps.size(), 1u);
    // At it: the body goes on.
    body.now = At(11.0);
    EXPECT_FALSE(fiber.Resume(body.now));
    EXPECT_EQ(body.steps, (std::vector<std::string>{"start", "woke"}));
    EXPECT_TRUE(fiber.Resume(At(12.5)));
    EXPECT_EQ(body.steps, (std::vector<std::string>{"start", "woke", "woke", "end"}));
    EXPECT_EQ(fiber.GetState(), ZFiber::STATE_FINISHED);
    EXPECT_FALSE(fiber.HasStack()); // freed as soon as the body returned
    EXPECT_EQ(ZFiber::GetCurrent(), nullptr);
}

TEST(ZFiber, AWaitOfZeroSecondsSuspendsUntilTheNextResumeAndTicksAreTruncated) {
    struct SBody {
        int32_t step = 0;
        static void Run(void* argument) {
            auto* body = static_cast<SBody*>(argument);
            body->step = 1;
            ZFiber::Wait(At(5.0), 0.0f);
            body->step = 2;
            ZFiber::Wait(ZGameTime{0}, 1e-6f); // 1.048576 ticks: truncated to 1
            body->step = 3;
        }
    } body;
    ZFiber fiber(&SBody::Run, &body);
    EXPECT_FALSE(fiber.Resume(At(5.0)));
    EXPECT_EQ(body.step, 1);
    EXPECT_EQ(fiber.GetWakeTime(), At(5.0).m_nTicks);
    EXPECT_FALSE(fiber.Resume(At(5.0)));
    EXPECT_EQ(body.step, 2);
    EXPECT_EQ(fiber.GetWakeTime(), 1);
    EXPECT_TRUE(fiber.Resume(ZGameTime{1}));
    EXPECT_EQ(body.step, 3);
    // Outside any fiber a wait does nothing, and nothing is cancelling.
    ZFiber::Wait(At(1.0), 3.0f);
    EXPECT_FALSE(ZFiber::IsCancelling());
}

TEST(ZFiber, CancellingARunningFiberRunsItsBodyToTheEndWithinOneResume) {
    SWaitingBody body; // waits until cancelled
    ZFiber fiber(&SWaitingBody::Run, &body);
    body.now = At(1.0);
    EXPECT_FALSE(fiber.Resume(body.now));
    EXPECT_FALSE(fiber.Resume(At(2.0)));
    // Cancelled long before its wake time: it runs at once and ends.
    fiber.Cancel(At(2.5));
    EXPECT_TRUE(body.sawCancel);
    EXPECT_EQ(body.steps.back(), "end");
    EXPECT_EQ(fiber.GetState(), ZFiber::STATE_FINISHED);
    EXPECT_FALSE(fiber.HasStack());

    // A created fiber that is cancelled is finished without running its body.
    SWaitingBody never;
    ZFiber unstarted(&SWaitingBody::Run, &never);
    unstarted.Cancel(At(0.0));
    EXPECT_EQ(unstarted.GetState(), ZFiber::STATE_FINISHED);
    EXPECT_TRUE(never.steps.empty());
}

TEST(ZFiber, AFinishedFiberResumedAgainStartsItsBodyFromTheBeginning) {
    SWaitingBody body;
    body.rounds = 1;
    ZFiber fiber(&SWaitingBody::Run, &body);
    body.now = At(0.0);
    EXPECT_FALSE(fiber.Resume(body.now));
    EXPECT_TRUE(fiber.Resume(At(1.0)));
    // Before the last wake time nothing happens; after it, a new run on a new stack.
    EXPECT_FALSE(fiber.Resume(At(0.5)));
    EXPECT_EQ(body.steps.size(), 3u);
    body.now = At(3.0);
    EXPECT_FALSE(fiber.Resume(body.now));
    EXPECT_EQ(fiber.GetState(), ZFiber::STATE_RUNNING);
    EXPECT_EQ(body.steps, (std::vector<std::string>{"start", "woke", "end", "start"}));
    EXPECT_TRUE(fiber.Resume(At(4.0)));
}

// An object on the fiber's stack that counts its destruction.
struct SStackGuard {
    int32_t* destroyed;
    ~SStackGuard() { ++*destroyed; }
};

TEST(ZFiber, DestroyingASuspendedFiberRunsTheDestructorsOnItsStack) {
    struct SBody {
        int32_t destroyed = 0;
        bool reachedEnd = false;
        static void Run(void* argument) {
            auto* body = static_cast<SBody*>(argument);
            SStackGuard guard{&body->destroyed};
            std::vector<int32_t> owned(1000, 7); // heap memory owned from the stack
            while (!ZFiber::IsCancelling()) ZFiber::Wait(At(0.0), 100.0f);
            body->reachedEnd = owned.size() == 1000;
        }
    } body;
    {
        auto* fiber = new ZFiber(&SBody::Run, &body);
        EXPECT_FALSE(fiber->Resume(At(0.0)));
        EXPECT_EQ(body.destroyed, 0);
        delete fiber; // suspended: cancelled and run to its end first
    }
    EXPECT_EQ(body.destroyed, 1);
    EXPECT_TRUE(body.reachedEnd);
}

TEST(ZFiber, AFiberResumedFromAnotherReturnsToItsResumerOnEachWait) {
    struct SInner {
        std::vector<std::string>* log;
        static void Run(void* argument) {
            auto* inner = static_cast<SInner*>(argument);
            inner->log->push_back("inner 1");
            ZFiber::Wait(At(0.0), 1.0f);
            inner->log->push_back("inner 2");
        }
    };
    struct SOuter {
        std::vector<std::string> log;
        ZFiber* inner = nullptr;
        static void Run(void* argument) {
            auto* outer = static_cast<SOuter*>(argument);
            outer->log.push_back("outer 1");
            outer->inner->Resume(At(0.0));
            outer->log.push_back(ZFiber::GetCurrent() != nullptr ? "outer 2 (current)" : "outer 2");
            ZFiber::Wait(At(0.0), 2.0f);
            outer->log.push_back("outer 3");
        }
    } outer;
    SInner innerBody{&outer.log};
    ZFiber inner(&SInner::Run, &innerBody);
    outer.inner = &inner;
    ZFiber fiber(&SOuter::Run, &outer);
    EXPECT_FALSE(fiber.Resume(At(0.0)));
    EXPECT_EQ(ZFiber::GetCurrent(), nullptr);
    // The inner fiber is now resumed from the main thread: its wait returned there.
    EXPECT_TRUE(inner.Resume(At(1.0)));
    EXPECT_TRUE(fiber.Resume(At(2.0)));
    EXPECT_EQ(outer.log, (std::vector<std::string>{"outer 1", "inner 1", "outer 2 (current)", "inner 2", "outer 3"}));
}

TEST(ZFiberDeathTest, AnOverwrittenOverflowMarkEndsTheProgramAtTheNextSwitch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SWaitingBody body;
    ZFiber fiber(&SWaitingBody::Run, &body);
    body.now = At(0.0);
    EXPECT_FALSE(fiber.Resume(body.now));
    EXPECT_TRUE(fiber.IsOverflowMarkIntact());
    EXPECT_DEATH(
        {
            fiber.m_pStack[5] = 0; // what a body running past its stack's end would do
            fiber.Resume(At(5.0));
        },
        "overflow mark overwritten");
    // In this process the fiber is untouched and ends normally.
    fiber.Cancel(At(1.0));
    EXPECT_EQ(fiber.GetState(), ZFiber::STATE_FINISHED);
}

} // namespace
