// The UI runtime's movie and value services, function handlers, the offscreen movie list and the
// UI controls manager's destination movies.
#include <gtest/gtest.h>

#include <string>

#include "runtime/ui/ScaleformValues.h"
#include "runtime/ui/ZScaleformGfxFunctionHandler.h"
#include "runtime/ui/ZUIControlsManager.h"

namespace {

constexpr const char* kControlsUrl = "test/controls.swf";

// The controls' movie: a root whose calls are recorded.
class UiServices : public testing::Test {
protected:
    void SetUp() override {
        platform::UiMovieDefinition* definition = platform::MakeRecordingVideoBoxDefinition();
        platform::RegisterUiMovieDefinition(kControlsUrl, definition);
        definition->Release();
    }
    void TearDown() override { platform::RegisterUiMovieDefinition(kControlsUrl, nullptr); }
};

struct SCallSink {
    void OnCall(const int32_t& owner, const SScaleformCallParams& params) {
        m_nOwner = owner;
        m_nArguments = params.m_nArgumentCount;
        *params.m_pResult = platform::UiValue::MakeNumber(7.25);
    }
    int32_t m_nOwner = 0;
    uint32_t m_nArguments = 0;
};

TEST(ScaleformValues, ResourceIdsAreMovieUrlsInDecimal) {
    EXPECT_STREQ(ToDecimalString(ZRuntimeResourceID::FromUInt64(0x00AB12CD34EF5678ull)).CStr(), "48152893583218296");
    EXPECT_STREQ(ToDecimalString(ZRuntimeResourceID()).CStr(), "18446744073709551615");
    EXPECT_EQ(CreateMovieFromResource(ZResourcePtr()), nullptr);
}

TEST_F(UiServices, HandlersRaiseTheirEventWithTheOwnerAndTheResultComesBack) {
    platform::UiMovie* movie = platform::CreateUiMovie(kControlsUrl);
    ASSERT_NE(movie, nullptr);
    SCallSink sink;
    auto* handler = new ZScaleformGfxFunctionHandler<int32_t>(5);
    handler->AddDelegate(ZDelegate<void(const int32_t&, const SScaleformCallParams&)>(&sink, &SCallSink::OnCall));
    ZScaleformValue function = CreateScaleformFunction(movie, handler);
    handler->Release();
    ASSERT_TRUE(function.IsFunction());
    float number = 0.0f;
    EXPECT_TRUE(CallASMethodGetNumber(function, nullptr, number)); // the value itself as a function
    EXPECT_EQ(number, 7.25f);
    EXPECT_EQ(sink.m_nOwner, 5);

    // As a member of an object, it is a method.
    ZScaleformValue root;
    ASSERT_TRUE(GetMovieVariable(movie, "_root", root));
    ASSERT_TRUE(SetScaleformMember(root, "measure", function));
    number = 0.0f;
    EXPECT_TRUE(CallASMethodGetNumber(root, "measure", number));
    EXPECT_EQ(number, 7.25f);
    EXPECT_FALSE(CallASMethodGetNumber(root, "absent", number));
    EXPECT_TRUE(CallASMethodTwoNumbers(root, "measure", 1.0f, 2.0f));
    EXPECT_EQ(sink.m_nArguments, 2u);
    ReleaseScaleformValue(function);
    EXPECT_TRUE(function.IsUndefined());
    ReleaseScaleformValue(root);
    ReleaseScaleformMovie(movie);
    EXPECT_EQ(movie, nullptr);
}

TEST_F(UiServices, OffscreenMoviesAreListedOncePerDestinationAndHeld) {
    platform::UiMovie* movie = platform::CreateUiMovie(kControlsUrl);
    ASSERT_NE(movie, nullptr);
    const uint32_t before = GetOffscreenMovieCount();
    AddOffscreenMovie(movie, 3);
    AddOffscreenMovie(movie, 3);
    AddOffscreenMovie(movie, 4);
    EXPECT_EQ(GetOffscreenMovieCount(), before + 2);
    EXPECT_EQ(movie->GetRefCount(), 3);
    EXPECT_TRUE(IsOffscreenMovie(movie, 3));
    RemoveOffscreenMovie(movie, 3);
    EXPECT_FALSE(IsOffscreenMovie(movie, 3));
    EXPECT_TRUE(IsOffscreenMovie(movie, 4));
    RemoveOffscreenMovie(movie, 4);
    EXPECT_EQ(GetOffscreenMovieCount(), before);
    EXPECT_EQ(movie->GetRefCount(), 1);
    ReleaseScaleformMovie(movie);
}

TEST_F(UiServices, TheControlsManagerPreparesDestinationMoviesAndReusesTheirHandles) {
    ZUIControlsManager manager(kControlsUrl);
    const int64_t first = manager.CreateDestinationMovie(11);
    const int64_t second = manager.CreateDestinationMovie(12);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(manager.GetMovieCount(), 2u);
    // Prepared: the VR mode, the controller type and the menu layout, in that order, on its root.
    const ZScaleformValue root = manager.GetMovieRoot(first);
    ASSERT_NE(root.GetObject(), nullptr);
    const std::vector<platform::SUiCall>& calls = root.GetObject()->GetCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].m_sMethod, "setVRMode");
    EXPECT_EQ(calls[1].m_sMethod, "setControllerType");
    EXPECT_EQ(calls[1].m_aArguments[0].GetString(), "pc");
    EXPECT_EQ(calls[2].m_sMethod, "setMenuLayout");
    EXPECT_EQ(manager.GetMovieView(first)->GetRoot(), root.GetObject());

    manager.ReleaseDestinationMovie(first);
    manager.ReleaseDestinationMovie(first); // nothing the second time
    manager.ReleaseDestinationMovie(-1);
    EXPECT_EQ(manager.GetMovieView(first), nullptr);
    EXPECT_TRUE(manager.GetMovieRoot(first).IsUndefined());
    EXPECT_EQ(manager.CreateDestinationMovie(13), first);

    ZUIControlsManager none("test/none.swf");
    EXPECT_EQ(none.CreateDestinationMovie(1), -1);
    EXPECT_EQ(none.GetMovieCount(), 0u);
}

} // namespace
