// Tracking tab (page 0): diagnostic tracking and telemetry. The only tab ticked by default.
#include "catalogue/catalogue.h"
#include "catalogue/registry_switch.h"
#include "catalogue/service_steps.h"

namespace vorlisk {

namespace {

using namespace steps;

// Rows are 23 pixels apart from y 16.
BoxLayout Row(int row, int width) {
    // Unlike the privacy tab's Row, this one has no default width and starts at y 16; for example,
    // row 17 lies at 16 + 23 * 16 = 384. Rows 4 to 11 use width 333 and all other rows use 300.
    return BoxLayout{row, 16 + 23 * (row - 1), width};
}

// Shared by CheckBox121, which writes three values here, and CheckBox126, which writes
// DiagTrackAuthorization.
const wchar_t* const kDiagTrack = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Diagnostics\DiagTrack)";
// CheckBox127, CheckBox128 and CheckBox129 each write one policy value here, and each undo deletes
// it.
const wchar_t* const kAppCompat = LR"(\SOFTWARE\Policies\Microsoft\Windows\AppCompat)";
// The path carries no root. CheckBox29 writes it under both HKLM and HKCU, and CheckBox50 under
// HKCU only.
const wchar_t* const kHklmInput = LR"(\SOFTWARE\Microsoft\InputPersonalization)";
// Only CheckBox50 writes here.
const wchar_t* const kPersonalization = LR"(\SOFTWARE\Microsoft\Personalization\Settings)";

// Builds the tracking list in focus order, then the trailing loop marks every tweak as belonging
// to this tab and ticked by default.
CatalogueTab Build() {
    // These Control names are also the text keys that other interface languages use for captions
    // and explanations.
    CatalogueTab tab{TabPage::Tracking, L"TabSheet6", L"禁用跟踪", L"ScrollBox5", {}, std::nullopt};
    auto& t = tab.tweaks;

    // In focus order: the display order, except that CheckBox48 (row 17) precedes CheckBox6 (row 16).
    {
        // The guarded stop-and-disable pair comes first, then five values are set to 1. A missing
        // DiagTrack service stops only the guarded pair, not the registry writes.
        ActionList apply = ServiceOff(L"DiagTrack");
        apply.push_back(SetDword(HKLM, kDiagTrack, L"Disabled", 1));
        apply.push_back(SetDword(HKLM, kDiagTrack, L"DisableAutomaticTelemetryKeywordReporting", 1));
        apply.push_back(SetDword(HKLM, kDiagTrack, L"TelemetryServiceDisabled", 1));
        apply.push_back(SetDword(HKLM, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Diagnostics\DiagTrack\TestHooks)", L"DisableAsimovUpload", 1));
        apply.push_back(SetDword(HKLM, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Diagnostics\PerfTrack)", L"Disabled", 1));
        // Undo mirrors apply: the service is set to auto and started, then the same five values
        // are deleted in the same order. Any value added to apply needs a matching DeleteValue
        // here.
        ActionList undo = ServiceOn(L"DiagTrack");
        undo.push_back(DeleteValue(HKLM, kDiagTrack, L"Disabled"));
        undo.push_back(DeleteValue(HKLM, kDiagTrack, L"DisableAutomaticTelemetryKeywordReporting"));
        undo.push_back(DeleteValue(HKLM, kDiagTrack, L"TelemetryServiceDisabled"));
        undo.push_back(DeleteValue(HKLM, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Diagnostics\DiagTrack\TestHooks)", L"DisableAsimovUpload"));
        undo.push_back(DeleteValue(HKLM, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Diagnostics\PerfTrack)", L"Disabled"));
        t.push_back({.Control = L"CheckBox121", .Caption = L"禁用Windows诊断跟踪",
                     .ApplyList = apply, .UndoList = undo, .Layout = Row(1, 300)});
    }
    // The whole tweak is the shared service pair: guarded stop and disable on apply, guarded auto
    // and start on undo.
    t.push_back({.Control = L"CheckBox122", .Caption = L"禁用Windows事件收集器服务",
                 .ApplyList = ServiceOff(L"Wecsvc"), .UndoList = ServiceOn(L"Wecsvc"),
                 .Layout = Row(2, 300)});
    t.push_back({.Control = L"CheckBox123", .Caption = L"禁用WAP推送邮件路由服务",
                 .ApplyList = ServiceOff(L"dmwappushservice"), .UndoList = ServiceOn(L"dmwappushservice"),
                 .Layout = Row(3, 300)});
    // Rows 4 to 11 use width 333.
    t.push_back(WithSwitches({.Control = L"CheckBox124", .Caption = L"禁用Windows客户体验改善计划",
                              .Layout = Row(4, 333)},
                             {Policy(HKLM, LR"(\Software\Microsoft\SQMClient\Windows)", L"CEIPEnable", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox125", .Caption = L"阻止从Internet检索设备元数据",
                              .Layout = Row(5, 333)},
                             {Policy(HKLM, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Device Metadata)", L"PreventDeviceMetadataFromNetwork", 1)}));
    // A single policy value that undo deletes.
    t.push_back(WithSwitches({.Control = L"CheckBox126", .Caption = L"将设备数据发送到Microsoft=Basic",
                              .Layout = Row(6, 333)},
                             {Policy(HKLM, kDiagTrack, L"DiagTrackAuthorization", 7)}));
    t.push_back(WithSwitches({.Control = L"CheckBox127", .Caption = L"禁用应用程序影响遥测（AIT）代理",
                              .Layout = Row(7, 333)},
                             {Policy(HKLM, kAppCompat, L"AITEnable", 0)}));
    // CaptionX86 differs only by a trailing space. This difference survives only in the default
    // language, because other languages take one text per Control.
    t.push_back(WithSwitches({.Control = L"CheckBox128", .Caption = L"禁用应用程序清单收集器",
                              .CaptionX86 = L"禁用应用程序清单收集器 ", .Layout = Row(8, 333)},
                             {Policy(HKLM, kAppCompat, L"DisableInventory", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox129", .Caption = L"禁用应用程序问题步骤记录器",
                              .Layout = Row(9, 333)},
                             {Policy(HKLM, kAppCompat, L"DisableUAR", 1)}));
    {
        // One value name is written to three paths.
        const wchar_t* policy = LR"(\SOFTWARE\Policies\Microsoft\Windows\DataCollection)";
        const wchar_t* current = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\DataCollection)";
        const wchar_t* wow = LR"(\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Policies\DataCollection)";
        // The If switch wraps each list's step separately, so the 64-bit test is asked again at
        // undo time. The undo list deletes the two fixed values and then, on a 64-bit system, the
        // Wow6432Node value.
        t.push_back(WithSwitches({.Control = L"CheckBox130", .Caption = L"disable遥测数据采集",
                                  .Layout = Row(10, 333)},
                                 {Policy(HKLM, policy, L"AllowTelemetry", 0),
                                  Policy(HKLM, current, L"AllowTelemetry", 0),
                                  If(Is64BitOs(), {Policy(HKLM, wow, L"AllowTelemetry", 0)})}));
    }
    // Apply writes Start 0 and undo writes 1, so the value is never deleted.
    t.push_back(WithSwitches({.Control = L"CheckBox131", .Caption = L"禁用自动记录器诊断跟踪侦听器的启动",
                              .Layout = Row(11, 333)},
                             {Switch(HKLM, LR"(\SYSTEM\CurrentControlSet\Control\WMI\Autologger\AutoLogger-Diagtrack-Listener)", L"Start", 0, 1)}));
    {
        // The switch as each command spells it, and the task's path.
        const struct {
            // ChangeTask inserts this text into the command unchanged, as each entry spells it.
            const wchar_t* change;
            const wchar_t* path;
        } tasks[] = {
            {L"/Change", LR"(Microsoft\Office\Office 15 Subscription Heartbeat)"},
            {L"/Change", LR"(Microsoft\Office\Office 16 Subscription Heartbeat)"},
            {L"/change", LR"(Microsoft\Office\OfficeTelemetry\AgentFallBack2016)"},
            {L"/Change", LR"(Microsoft\Office\OfficeTelemetry\OfficeTelemetryAgentLogOn2016)"},
            {L"/Change", LR"(Microsoft\Office\OfficeTelemetryAgentLogOn)"},
            {L"/Change", LR"(Microsoft\Office\OfficeTelemetryAgentFallBack)"},
        };
        // Both lists are filled in one loop, so the enable steps follow the same task order as the
        // disable steps. Each step declares the task state it leaves.
        ActionList disable, enable;
        for (const auto& task : tasks) {
            disable.push_back(ChangeTask(task.change, task.path, false));
            enable.push_back(ChangeTask(task.change, task.path, true));
        }
        // The osm paths carry no root; the steps below write them under HKCU.
        const wchar_t* osm15 = LR"(\Software\Policies\Microsoft\Office\15.0\osm)";
        const wchar_t* osm16 = LR"(\Software\Policies\Microsoft\Office\16.0\osm)";
        const wchar_t* client = LR"(\Software\Microsoft\Office\Common\ClientTelemetry)";
        // All six task changes share one guard, so a missing task does not stop the four HKCU
        // writes that follow. Undo writes explicit values instead of deleting them.
        t.push_back({.Control = L"CheckBox10", .Caption = L"禁用Microsoft Office 2016遥测",
                     .ApplyList = {Guarded(disable),
                                   SetDword(HKCU, osm15, L"Enablelogging", 0),
                                   SetDword(HKCU, osm16, L"Enablelogging", 0),
                                   SetDword(HKCU, client, L"DisableTelemetry", 1),
                                   SetDword(HKCU, client, L"VerboseLogging", 0)},
                     .UndoList = {Guarded(enable),
                                  SetDword(HKCU, osm15, L"Enablelogging", 1),
                                  SetDword(HKCU, osm16, L"Enablelogging", 1),
                                  SetDword(HKCU, client, L"DisableTelemetry", 0),
                                  SetDword(HKCU, client, L"VerboseLogging", 1)},
                     .Layout = Row(12, 300)});
    }
    // One step each way; the block's contents come from AddHostsBlock and RemoveHostsBlock.
    t.push_back({.Control = L"CheckBox12", .Caption = L"阻止Microsoft遥测主机",
                 .ApplyList = {AddHostsBlock()}, .UndoList = {RemoveHostsBlock()},
                 .Layout = Row(13, 300)});
    // The RestrictImplicit values at kHklmInput are switched under both roots. Apply writes 1 and
    // undo writes 0.
    t.push_back(WithSwitches({.Control = L"CheckBox29", .Caption = L"防止手写数据共享",
                              .TailList = {Pause(25)}, .Layout = Row(14, 300)},
                             {Switch(HKLM, LR"(\SOFTWARE\Policies\Microsoft\Windows\TabletPC)", L"PreventHandwritingDataSharing", 1, 0),
                              Switch(HKLM, LR"(\SOFTWARE\Microsoft\Input\TIPC)", L"Enabled", 0, 1),
                              Switch(HKLM, kHklmInput, L"RestrictImplicitTextCollection", 1, 0),
                              Switch(HKCU, kHklmInput, L"RestrictImplicitTextCollection", 1, 0),
                              Switch(HKLM, kHklmInput, L"RestrictImplicitInkCollection", 1, 0),
                              Switch(HKCU, kHklmInput, L"RestrictImplicitInkCollection", 1, 0)}));
    // The HKCU RestrictImplicitTextCollection value is also switched by CheckBox29, so undoing
    // either tweak sets it to 0 even while the other stays applied. The ink value here uses
    // kPersonalization, not kHklmInput.
    t.push_back(WithSwitches({.Control = L"CheckBox50", .Caption = L"禁用“了解你”功能",
                              .TailList = {Pause(25)}, .Layout = Row(15, 300)},
                             {Switch(HKCU, kPersonalization, L"AcceptedPrivacyPolicy", 0, 1),
                              Switch(HKCU, kHklmInput, L"RestrictImplicitTextCollection", 1, 0),
                              Switch(HKCU, kPersonalization, L"RestrictImplicitInkCollection", 1, 0),
                              Switch(HKCU, LR"(\SOFTWARE\Microsoft\InputPersonalization\TrainedDataStore)", L"HarvestContacts", 0, 1)}));
    // A single HKLM value under the Explorer policies path, with 1 on apply and 0 on undo.
    t.push_back(WithSwitches({.Control = L"CheckBox48", .Caption = L"禁用Windows用户信息跟踪",
                              .TailList = {Pause(25)}, .Layout = Row(17, 300)},
                             {Switch(HKLM, LR"(\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer)", L"NoInstrumentation", 1, 0)}));
    // Its 100 ms tail pause is four times the 25 ms used by the other paused tweaks on this tab.
    t.push_back(WithSwitches({.Control = L"CheckBox6", .Caption = L"禁用“帮助改进Microsoft定位服务”",
                              .TailList = {Pause(100)}, .Layout = Row(16, 300)},
                             {Switch(HKLM, LR"(\SOFTWARE\Microsoft\Sensors\LocationProvider)", L"CSEnable", 0, 1)}));

    // Unlike the privacy tab, every tweak here starts ticked, and this loop overrides any value
    // set above.
    for (Tweak& tweak : t) {
        tweak.Tab = TabPage::Tracking;
        tweak.DefaultChecked = true;
    }
    return tab;
}

}  // namespace

// Built on the first call through a thread-safe function-local static; later calls return the same
// object.
const CatalogueTab& TrackingTab() {
    static const CatalogueTab tab = Build();
    return tab;
}

}  // namespace vorlisk
