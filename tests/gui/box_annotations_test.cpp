// The boxes' states told to screen readers: each box's accessible description, through the
// annotation seam. What the real seam asks of the system's service (over a stand-in service, since
// Wine's refuses every call); that a missing or refusing service changes nothing; and the real main
// window, made in this process on a display of its own with a recording seam: which box is given
// which text when a reading arrives and when the language changes, and every box cleared as the
// window goes.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/box_annotations.h"
#include "app/main_window.h"
#include "app/settings_ini.h"
#include "catalogue/catalogue.h"
#include "catalogue/language_captions.h"
#include "engine/base/text.h"
#include "engine/run/recording_system.h"
#include "engine/settings/languages.h"
#include "engine/windows/base/com_ptr.h"
#include "tests/gui/value_by_hand.h"

namespace vorlisk {
namespace {

using namespace std::chrono_literals;
using gui::ValueAbsent;
using gui::ValueSetByHand;

// PROPID_ACC_DESCRIPTION as oleacc documents it.
constexpr GUID kDescriptionProperty{0x4d48dfe4, 0xbd3f, 0x491f, {0xa6, 0x48, 0x49, 0x2d, 0x6f, 0x20, 0xc5, 0x88}};
// OBJID_CLIENT and CHILDID_SELF: the control itself, not a part of it.
constexpr DWORD kClientObject = 0xFFFFFFFC;
constexpr DWORD kSelf = 0;

std::wstring TextOf(HWND window) {
    wchar_t buffer[256];
    return std::wstring(buffer, GetWindowTextW(window, buffer, 256));
}

// ---- The real seam over a stand-in service ----------------------------------------------------

struct ServiceCall {
    std::string method;
    HWND window;
    DWORD object, child;
    std::vector<GUID> properties;
    std::wstring text;
};

// Answers every call with `answer` and records the two the seam may make; any other is a fault.
class StandInService final : public IAccPropServices {
public:
    explicit StandInService(HRESULT answer) : answer_(answer) {}

    HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IAccPropServices) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++references; }
    ULONG WINAPI Release() override { return --references; }  // lives on the test's stack

    HRESULT WINAPI SetHwndPropStr(HWND window, DWORD object, DWORD child, MSAAPROPID property, LPCWSTR text) override {
        calls.push_back({"SetHwndPropStr", window, object, child, {property}, text});
        return answer_;
    }
    HRESULT WINAPI ClearHwndProps(HWND window, DWORD object, DWORD child, const MSAAPROPID* properties,
                                  int count) override {
        calls.push_back({"ClearHwndProps", window, object, child, {properties, properties + count}, {}});
        return answer_;
    }

    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return Other(); }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other();
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return Other(); }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return Other(); }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other();
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return Other(); }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override { return Other(); }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return Other(); }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return Other(); }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other();
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return Other(); }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return Other(); }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return Other(); }

    std::vector<ServiceCall> calls;
    ULONG references = 1;

private:
    HRESULT Other() {
        calls.push_back({"other"});
        return E_NOTIMPL;
    }
    HRESULT answer_;
};

TEST(AnnotationSeam, AsksTheServiceForTheClientsDescriptionAndTakesAnyAnswer) {
    const HWND box = reinterpret_cast<HWND>(0x4321);
    for (const HRESULT answer : {S_OK, E_NOTIMPL, E_INVALIDARG, E_FAIL}) {
        StandInService service(answer);
        service.AddRef();  // the seam's own reference
        {
            const std::unique_ptr<BoxAnnotations> annotations = AnnotationsThrough(ComPtr<IAccPropServices>(&service));
            EXPECT_NO_THROW(annotations->Describe(box, L"Not applied")) << answer;
            EXPECT_NO_THROW(annotations->Clear(box)) << answer;
        }
        ASSERT_EQ(service.calls.size(), 2u) << answer;
        const ServiceCall& set = service.calls[0];
        EXPECT_EQ(set.method, "SetHwndPropStr");
        EXPECT_EQ(set.window, box);
        EXPECT_EQ(set.object, kClientObject);
        EXPECT_EQ(set.child, kSelf);
        EXPECT_EQ(set.properties, std::vector<GUID>{kDescriptionProperty});
        EXPECT_EQ(set.text, L"Not applied");
        const ServiceCall& clear = service.calls[1];
        EXPECT_EQ(clear.method, "ClearHwndProps");
        EXPECT_EQ(clear.window, box);
        EXPECT_EQ(clear.object, kClientObject);
        EXPECT_EQ(clear.child, kSelf);
        EXPECT_EQ(clear.properties, std::vector<GUID>{kDescriptionProperty});  // the description only
        EXPECT_EQ(service.references, 1u) << "the seam kept or dropped a reference too many";
    }
}

// Where the service is missing (no COM on the thread: it cannot be made) or refuses (Wine's, which
// is made but answers "not implemented"), the calls do nothing and say nothing.
TEST(AnnotationSeam, AMissingOrRefusingServiceIsSilent) {
    const HWND window = CreateWindowExW(0, L"BUTTON", L"box", WS_POPUP | BS_AUTOCHECKBOX, 0, 0, 100, 20, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    const auto use = [window] {
        const std::unique_ptr<BoxAnnotations> annotations = SystemBoxAnnotations();
        annotations->Describe(window, L"Applied");
        annotations->Clear(window);
    };
    EXPECT_NO_THROW(use());  // this thread has COM, as the window's has
    std::thread([&use] { EXPECT_NO_THROW(use()); }).join();  // a thread without COM
    EXPECT_NO_THROW(AnnotationsThrough({})->Describe(window, L"Applied"));
    EXPECT_EQ(TextOf(window), L"box");
    DestroyWindow(window);
}

// ---- The main window through a recording seam ----------------------------------------------

struct Annotation {
    HWND box;
    bool cleared;
    std::wstring text;  // when described
};

class RecordingAnnotations final : public BoxAnnotations {
public:
    explicit RecordingAnnotations(std::vector<Annotation>& log) : log_(log) {}
    void Describe(HWND box, const std::wstring& text) override { log_.push_back({box, false, text}); }
    void Clear(HWND box) override { log_.push_back({box, true, {}}); }

private:
    std::vector<Annotation>& log_;
};

// What a screen reader is to hear for a state, by language: nothing for n/a.
std::wstring Spoken(TweakState state, std::string_view language) {
    const struct {
        TweakState state;
        const wchar_t *zh, *en;
    } words[] = {
        {TweakState::Applied, L"已生效", L"Applied"},
        {TweakState::NotApplied, L"未生效", L"Not applied"},
        {TweakState::Partly, L"部分", L"Partly"},
        {TweakState::Unknown, L"未知", L"Unknown"},
    };
    for (const auto& word : words)
        if (word.state == state) return language == "en" ? word.en : word.zh;
    return {};
}

// A box's state as the window answers for tests; nothing before its first reading.
std::optional<TweakState> StateOf(HWND box) {
    const LRESULT answer = SendMessageW(box, BoxMarkMessage(), 0, 0);
    if ((answer & 0xF) == 0) return std::nullopt;
    return static_cast<TweakState>((answer & 0xF) - 1);
}

std::vector<HWND> Boxes(HWND form) {
    std::vector<HWND> boxes;
    EnumChildWindows(
        form,
        [](HWND child, LPARAM found) {
            wchar_t cls[16] = {};
            GetClassNameW(child, cls, 16);
            const bool checkBox = (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
            if (lstrcmpiW(cls, L"Button") == 0 && checkBox)
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

// Delivers this thread's messages until `done` holds; false when it has not within a minute (a
// reading of every tweak under a loaded Wine may take a while). A WM_QUIT is kept back.
template <typename Condition>
bool PumpUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// Settings.ini beside this program, as the window reads and writes it: none during the test (so the
// window starts in Chinese), whatever was there afterwards.
class NoSettingsFile {
public:
    NoSettingsFile() : path_(SettingsPath()), before_(path_ + L".before-test") {
        kept_ = MoveFileExW(path_.c_str(), before_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    ~NoSettingsFile() {
        DeleteFileW(path_.c_str());
        if (kept_) MoveFileExW(before_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    NoSettingsFile(const NoSettingsFile&) = delete;
    NoSettingsFile& operator=(const NoSettingsFile&) = delete;

private:
    std::wstring path_, before_;
    bool kept_ = false;
};

// A box of the first page whose one step sets a value that is not there: applied once it is.
const Tweak* OneValueTweak(const std::map<HWND, const Tweak*>& made) {
    for (const auto& [box, tweak] : made)
        if (tweak->ApplyList.size() == 1 && tweak->ApplyList[0].kind == ActionKind::SetDword &&
            tweak->TailList.empty() && ValueAbsent(tweak->ApplyList[0]) && StateOf(box) == TweakState::NotApplied)
            return tweak;
    return nullptr;
}

class Form1Descriptions : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = std::make_unique<TForm1>(GetModuleHandleW(nullptr), system_);
        ASSERT_NE(form_->Handle(), nullptr) << "no display";
        form_->SetBoxAnnotations(std::make_unique<RecordingAnnotations>(log_));
    }
    void TearDown() override {
        if (form_ && IsWindow(form_->Handle())) DestroyWindow(form_->Handle());
        form_.reset();
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the window's end posts one
    }

    // The boxes made so far, each with its tweak, found by its caption in the language of the moment.
    std::map<HWND, const Tweak*> MadeBoxes(std::string_view language) const {
        std::map<HWND, const Tweak*> made;
        for (const HWND box : Boxes(form_->Handle()))
            for (const Tweak* tweak : TweaksInComponentOrder())
                if (TextOf(box) == BoxCaptionIn(*tweak, kThisBuild, language)) made[box] = tweak;
        return made;
    }

    // What the step told the seam, against what each made box is to say now: a box whose text is
    // new was told it last (or cleared, for nothing); any other box was told nothing; nobody was told
    // what it already said.
    void ExpectToldOfChangesOnly(const char* step, std::string_view language) {
        std::map<HWND, std::wstring> last;
        for (const Annotation& a : log_) {
            const auto held = said_.find(a.box);
            const std::wstring before = held == said_.end() ? std::wstring() : held->second;
            const auto told = last.find(a.box);
            EXPECT_NE(told == last.end() ? before : told->second, a.text)
                << step << ": told again what it said: " << ToUtf8(TextOf(a.box));
            last[a.box] = a.text;
        }
        const std::map<HWND, const Tweak*> made = MadeBoxes(language);
        EXPECT_EQ(made.size(), Boxes(form_->Handle()).size()) << step << ": a box with a caption of no tweak";
        for (const auto& [box, tweak] : made) {
            const std::optional<TweakState> state = StateOf(box);
            const std::wstring want = state ? Spoken(*state, language) : std::wstring();
            const std::wstring before = said_.count(box) ? said_[box] : std::wstring();
            if (want == before) {
                EXPECT_EQ(last.count(box), 0u) << step << ": " << ToUtf8(tweak->Control) << " was told of no change";
            } else {
                ASSERT_EQ(last.count(box), 1u) << step << ": " << ToUtf8(tweak->Control) << " was not told";
                EXPECT_EQ(ToUtf8(last[box]), ToUtf8(want)) << step << ": " << ToUtf8(tweak->Control);
            }
            said_[box] = want;
        }
        for (const Annotation& a : log_) EXPECT_EQ(a.cleared, a.text.empty()) << step;
        log_.clear();
    }

    RecordingSystem system_;
    NoSettingsFile settings_;
    std::vector<Annotation> log_;
    std::unique_ptr<TForm1> form_;
    std::map<HWND, std::wstring> said_;  // what each box's description is, as the seam was told
};

TEST_F(Form1Descriptions, FollowTheReadingsAndTheLanguageAndAreClearedAsTheWindowGoes) {
    // Before any reading nothing is said: a box of unknown state has no description.
    EXPECT_TRUE(log_.empty());
    const std::map<HWND, const Tweak*> firstPage = MadeBoxes("zh");
    ASSERT_FALSE(firstPage.empty());
    const auto everyBoxRead = [this] {
        for (const HWND box : Boxes(form_->Handle()))
            if (!StateOf(box)) return false;
        return true;
    };
    std::unique_ptr<ValueSetByHand> byHand;
    HWND changed = nullptr;

    const struct {
        const char* name;
        std::function<void()> act;
        const char* language;
    } steps[] = {
        {"the first reading", [&] { form_->RefreshState1Click(); ASSERT_TRUE(PumpUntil(everyBoxRead)); }, "zh"},
        {"a reading after a change by hand",
         [&] {
             const Tweak* tweak = OneValueTweak(firstPage);
             ASSERT_NE(tweak, nullptr) << "no box of the first page reads a single absent value";
             for (const auto& [box, t] : firstPage)
                 if (t == tweak) changed = box;
             byHand = std::make_unique<ValueSetByHand>(tweak->ApplyList[0]);
             ASSERT_TRUE(byHand->Set());
             form_->RefreshState1Click();
             ASSERT_TRUE(PumpUntil([&] { return StateOf(changed) == TweakState::Applied; }));
         },
         "zh"},
        // A tab chosen: the pages not yet made are made, their boxes described as they come.
        {"another page",
         [&] {
             SendMessageW(FindWindowExW(form_->Handle(), nullptr, WC_TABCONTROLW, nullptr), TCM_SETCURFOCUS, 1, 0);
             ASSERT_EQ(Boxes(form_->Handle()).size(), TweaksInComponentOrder().size());
         },
         "zh"},
        {"English", [&] { form_->Language1Click(); }, "en"},
        {"Chinese again", [&] { form_->Language1Click(); }, "zh"},
    };
    for (const auto& step : steps) {
        step.act();
        if (HasFatalFailure()) return;
        ExpectToldOfChangesOnly(step.name, step.language);
    }
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(said_[changed], L"已生效");

    // Every box is cleared as the window goes, whatever it said; nothing is described after.
    const std::vector<HWND> boxes = Boxes(form_->Handle());
    EXPECT_EQ(boxes.size(), TweaksInComponentOrder().size());
    DestroyWindow(form_->Handle());
    std::multiset<HWND> cleared;
    for (const Annotation& a : log_) {
        EXPECT_TRUE(a.cleared) << "described as the window went: " << ToUtf8(a.text);
        cleared.insert(a.box);
    }
    EXPECT_EQ(cleared, std::multiset<HWND>(boxes.begin(), boxes.end()));
}

}  // namespace
}  // namespace vorlisk

int main(int argc, char** argv) {
    // The runner asks its driver for a screenshot with --show; this test has none to give.
    if (argc > 1 && std::strcmp(argv[1], "--show") == 0) return 1;
    // COM as the program's window thread has it: the system's annotation service is made there.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
