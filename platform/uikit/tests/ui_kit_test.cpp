// The UI kit layer: values and their references, objects with display lists and recorded calls,
// native functions, movies and the loader, and the recording video box.
#include <gtest/gtest.h>

#include "platform/uikit/UiKit.h"

using namespace platform;

namespace {

// A native function that records its arguments and answers their count.
class CountingFunction final : public UiFunction {
public:
    void Call(UiMovie* movie, UiObject* self, const UiValue* arguments, uint32_t count, UiValue& result) override {
        m_pMovie = movie;
        m_pSelf = self;
        m_aArguments.assign(arguments, arguments + count);
        result = UiValue::MakeNumber(double(count));
    }
    UiMovie* m_pMovie = nullptr;
    UiObject* m_pSelf = nullptr;
    std::vector<UiValue> m_aArguments;
};

UiMovieDefinition* LibraryWithPanel() {
    UiMovieDefinition* definition = new UiMovieDefinition();
    definition->AddSymbol("Panel", [](UiObject& panel) {
        panel.SetMember("title", UiValue::MakeString("untitled"));
        panel.SetScriptedMethod("setTitle", [](UiObject& self, const std::vector<UiValue>& arguments) {
            if (!arguments.empty()) self.SetMember("title", arguments[0]);
            return UiValue::MakeBool(true);
        });
    });
    return definition;
}

TEST(UiValue, CopiesHoldTheirObjectAndGiveItBack) {
    UiObject* object = new UiObject(nullptr, "thing");
    {
        const UiValue first = UiValue::MakeObject(object);
        EXPECT_EQ(object->GetRefCount(), 2);
        UiValue second = first;
        EXPECT_EQ(object->GetRefCount(), 3);
        EXPECT_EQ(second.GetObject(), object);
        EXPECT_EQ(second.GetFunction(), nullptr);
        second = UiValue::MakeString("text");
        EXPECT_EQ(object->GetRefCount(), 2);
        EXPECT_TRUE(second.IsString());
        EXPECT_EQ(second.GetString(), "text");
    }
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
    EXPECT_TRUE(UiValue().IsUndefined());
    EXPECT_TRUE(UiValue::MakeNull().IsNull());
    EXPECT_TRUE(UiValue::MakeBool(true).GetBool());
    EXPECT_EQ(UiValue::MakeNumber(2.5).GetNumber(), 2.5);
}

TEST(UiMovie, SymbolsAttachAtFreeDepthsAndMethodsAreRecorded) {
    UiMovieDefinition* definition = LibraryWithPanel();
    RegisterUiMovieDefinition("test/panel.swf", definition);
    definition->Release();
    EXPECT_EQ(CreateUiMovie("test/none.swf"), nullptr);
    UiMovie* movie = CreateUiMovie("test/panel.swf");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetDefinition(), definition);
    {
        UiValue root;
        ASSERT_TRUE(movie->GetVariable("_root", root));
        ASSERT_EQ(root.GetObject(), movie->GetRoot());
        UiValue panel;
        EXPECT_EQ(movie->GetRoot()->GetNextHighestDepth(), 0);
        ASSERT_TRUE(movie->GetRoot()->AttachMovie("Panel", "main", 0, panel));
        EXPECT_EQ(movie->GetRoot()->GetNextHighestDepth(), 1);
        UiValue other;
        EXPECT_FALSE(movie->GetRoot()->AttachMovie("Panel", "again", 0, other)); // the depth is taken
        EXPECT_FALSE(movie->GetRoot()->AttachMovie("Missing", "none", 1, other)); // no such symbol
        EXPECT_TRUE(other.IsUndefined());
        EXPECT_EQ(movie->GetRoot()->GetChildCount(), 1u);
        UiValue byPath;
        ASSERT_TRUE(movie->GetVariable("main", byPath));
        EXPECT_EQ(byPath.GetObject(), panel.GetObject());

        // A scripted method runs and is recorded; a method that is nowhere is recorded and fails.
        UiObject* object = panel.GetObject();
        const UiValue title = UiValue::MakeString("Options");
        UiValue result;
        EXPECT_TRUE(object->Invoke("setTitle", &title, 1, &result));
        EXPECT_TRUE(result.GetBool());
        UiValue member;
        ASSERT_TRUE(object->GetMember("title", member));
        EXPECT_EQ(member.GetString(), "Options");
        EXPECT_FALSE(object->Invoke("close", nullptr, 0, &result));
        ASSERT_EQ(object->GetCalls().size(), 2u);
        ASSERT_EQ(object->GetCalls("setTitle").size(), 1u);
        EXPECT_EQ(object->GetCalls("setTitle")[0].m_aArguments[0].GetString(), "Options");

        // A member that holds a function is called before a scripted method of the name.
        CountingFunction* function = new CountingFunction();
        object->SetMember("setTitle", UiValue::MakeFunction(function));
        function->Release();
        const UiValue arguments[2] = {UiValue::MakeNumber(1), UiValue::MakeNumber(2)};
        EXPECT_TRUE(object->Invoke("setTitle", arguments, 2, &result));
        EXPECT_EQ(result.GetNumber(), 2.0);
        EXPECT_EQ(function->m_pSelf, object);
        EXPECT_EQ(function->m_pMovie, movie);
        ASSERT_TRUE(object->GetMember("title", member));
        EXPECT_EQ(member.GetString(), "Options");
    }
    // Paused movies count their advances but keep their time.
    movie->Advance(0.5f, 0, false);
    movie->SetPause(true);
    movie->Advance(0.5f, 0, false);
    EXPECT_EQ(movie->GetAdvanceCount(), 2u);
    EXPECT_DOUBLE_EQ(movie->GetTime(), 0.5);
    movie->Release();
    RegisterUiMovieDefinition("test/panel.swf", nullptr);
    EXPECT_EQ(CreateUiMovie("test/panel.swf"), nullptr);
}

TEST(UiMovie, TheRecordingVideoBoxAnswersItsDurationAndCallsItsEntity) {
    UiMovieDefinition* definition = MakeRecordingVideoBoxDefinition();
    UiMovie* movie = new UiMovie(definition);
    definition->Release();
    UiValue box;
    ASSERT_TRUE(movie->GetRoot()->AttachMovie("basic.VideoBox", "box", 0, box));
    UiObject& object = *box.GetObject();
    UiValue duration;
    ASSERT_TRUE(object.Invoke("getVideoDuration", nullptr, 0, &duration));
    EXPECT_EQ(duration.GetNumber(), 0.0);
    object.SetMember("duration", UiValue::MakeNumber(12.5));
    ASSERT_TRUE(object.Invoke("getVideoDuration", nullptr, 0, &duration));
    EXPECT_EQ(duration.GetNumber(), 12.5);
    const UiValue id = UiValue::MakeString("42");
    EXPECT_TRUE(object.Invoke("onSetData", &id, 1, nullptr));
    EXPECT_EQ(object.GetCalls("onSetData").size(), 1u);

    EXPECT_FALSE(CallVideoBoxEntity(object, 2, "OnStart")); // nobody installed the callback
    CountingFunction* callback = new CountingFunction();
    object.SetMember("CallEntity", UiValue::MakeFunction(callback));
    EXPECT_TRUE(CallVideoBoxEntity(object, 2, "OnStart"));
    ASSERT_EQ(callback->m_aArguments.size(), 2u);
    EXPECT_EQ(callback->m_aArguments[0].GetNumber(), 2.0);
    EXPECT_EQ(callback->m_aArguments[1].GetString(), "OnStart");
    callback->Release();
    movie->Release();
}

} // namespace
