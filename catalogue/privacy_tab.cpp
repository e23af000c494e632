// Privacy tab (page 1): browsers, location, search and Cortana, app access, recent items,
// error reporting, suggestions and Wi-Fi Sense.
#include "catalogue/catalogue.h"
#include "catalogue/registry_switch.h"
#include "catalogue/service_steps.h"

namespace vorlisk {

namespace {

using namespace steps;

// Rows are 23 pixels apart from y 15; every box uses the window's font.
BoxLayout Row(int row, int width = 300) {
    // A row's y is its 23-pixel step from row 1 at y 15, so Row(2) gives y 38 and Row(42), the
    // lowest here, gives 15 + 23 * 41 = 958. Only CheckBox3 (397) and CheckBox140 (358) pass a
    // width other than the default 300.
    return BoxLayout{row, 15 + 23 * (row - 1), width};
}

// Each path starts with a backslash and names no root. Every step pairs it with HKCU or HKLM, so
// one path can be written under both roots, as kEdgeFlipAhead and kExplorerPolicy are.
const wchar_t* const kCredUI = LR"(\SOFTWARE\Policies\Microsoft\Windows\CredUI)";
const wchar_t* const kIeMain = LR"(\Software\Microsoft\Internet Explorer\Main)";
// kEdgeMain serves both as the path CheckBox35 writes and as the key its KeyExists condition
// tests, so changing it moves the test and the write together.
const wchar_t* const kEdgeMain =
    LR"(\SOFTWARE\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppContainer\Storage\microsoft.microsoftedge_8wekyb3d8bbwe\MicrosoftEdge\Main)";
const wchar_t* const kEdgeServiceUI =
    LR"(\SOFTWARE\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppContainer\Storage\microsoft.microsoftedge_8wekyb3d8bbwe\MicrosoftEdge\ServiceUI)";
const wchar_t* const kEdgeFlipAhead =
    LR"(\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppContainer\Storage\microsoft.microsoftedge_8wekyb3d8bbwe\MicrosoftEdge\FlipAhead)";
// kIePrivacy is a subkey of kIeMain. CheckBox18 writes here, while CheckBox19 writes to kIeMain
// itself.
const wchar_t* const kIePrivacy = LR"(\Software\Microsoft\Internet Explorer\Main\Privacy)";
const wchar_t* const kIeGeolocation = LR"(\Software\Microsoft\Internet Explorer\Geolocation)";
const wchar_t* const kAdPolicy = LR"(\SOFTWARE\Policies\Microsoft\Windows\AdvertisingInfo)";
const wchar_t* const kAdInfo = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\AdvertisingInfo)";
// CheckBox11 writes this HKLM path, with 0 on apply and 1 on undo.
const wchar_t* const kSensorOverrides =
    LR"(\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Sensor\Overrides\{BFA794E4-F964-4FDB-90F6-51056BFE4B44})";
// The braced key name is the same as in kSensorOverrides, but CheckBox26 writes this path under
// HKCU, below Permissions instead of Overrides.
const wchar_t* const kSensorPermissions =
    LR"(\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Sensor\Permissions\{BFA794E4-F964-4FDB-90F6-51056BFE4B44})";
const wchar_t* const kLocationPolicy = LR"(\SOFTWARE\Policies\Microsoft\Windows\LocationAndSensors)";
const wchar_t* const kSpynet = LR"(\SOFTWARE\Microsoft\Windows Defender\Spynet)";
const wchar_t* const kWmdrm = LR"(\SOFTWARE\Policies\Microsoft\WMDRM)";
// Four tweaks share this path (CheckBox34, CheckBox103, CheckBox104 and CheckBox105). Each writes
// its own value names, and each undo deletes only its own values.
const wchar_t* const kSearchPolicy = LR"(\SOFTWARE\Policies\Microsoft\Windows\Windows Search)";
const wchar_t* const kSearch = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Search)";
// CheckBox107 and CheckBox108 write here, under HKCU only.
const wchar_t* const kExplorerAdvanced = LR"(\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced)";
// CheckBox109, CheckBox110 and CheckBox111 write their values under both HKCU and HKLM at this
// path.
const wchar_t* const kExplorerPolicy = LR"(\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer)";
const wchar_t* const kExplorer = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer)";
// CheckBox14 and CheckBox3 share this path through different value names. Undoing one leaves the
// other's value in place.
const wchar_t* const kWer = LR"(\SOFTWARE\Policies\Microsoft\Windows\Windows Error Reporting)";
// The four content-delivery tweaks (CheckBox137 to CheckBox140) each switch one value here between
// 0 and 1 and add no pause.
const wchar_t* const kContentDelivery = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\ContentDeliveryManager)";
const wchar_t* const kCloudContent = LR"(\SOFTWARE\Policies\Microsoft\Windows\CloudContent)";
const wchar_t* const kWifiSense = LR"(\Software\Microsoft\WcmSvc\wifinetworkmanager)";

// The same pattern feeds both ImageRunning, which decides whether CheckBox114 applies anything,
// and WithRunningImagePath, which builds each rule's program path.
const wchar_t* const kSearchUI = LR"(*\SearchUI.exe)";
// These names must match, character for character, the name= text in the netsh add and delete
// commands. RuleExists checks for these names, so editing one side alone would make the declared
// result disagree with what netsh did.
const wchar_t* const kSearchUIInbound = L"Block SearchUI.exe (Cortana) Inbound";
const wchar_t* const kSearchUIOutbound = L"Block SearchUI.exe (Cortana) Outbound";

// An app-access switch below DeviceAccess\Global: apply denies the access, undo allows it.
RegistrySwitch AppAccess(const wchar_t* entry) {
    // The entry is appended to the DeviceAccess\Global prefix; for example,
    // AppAccess(L"LooselyCoupled") ends in ...\Global\LooselyCoupled. The string form of Switch is
    // used, so undo writes Allow explicitly instead of deleting the value.
    return Switch(HKCU, std::wstring(LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\DeviceAccess\Global\)") + entry,
                  L"Value", L"Deny", L"Allow");
}

// Build fills the tab's tweak list once. Tweaks are pushed in focus order, and each one's Layout
// row fixes where it is drawn. The trailing loop then stamps the tab and the default state onto
// every entry.
CatalogueTab Build() {
    // The Control names pushed below double as text keys: BoxCaptionIn looks each one up in the
    // other languages' texts, and ExplanationIn derives its key from it. Renaming a control
    // therefore loses its captions outside the default language.
    CatalogueTab tab{TabPage::Privacy, L"TabSheet1", L"隐私调整", L"ScrollBox1", {}, std::nullopt};
    // t is a reference into tab.tweaks, so every push lands in the tab that Build returns.
    auto& t = tab.tweaks;

    // In focus order, which differs from the display order given by each row.
    t.push_back(WithSwitches({.Control = L"CheckBox19", .Caption = L"总是在Internet Explorer上发送DonotTrack",
                              .TailList = {Pause(25)}, .Layout = Row(2)},
                             {Policy(HKCU, kIeMain, L"AlwaysSendDoNotTrack", 1)}));
    // Like most entries here, this one ends with a TailList Pause(25) after its steps. Only
    // CheckBox40, CheckBox3 and CheckBox137 to CheckBox140 omit it.
    t.push_back(WithSwitches({.Control = L"CheckBox18", .Caption = L"退出时清除Internet Explorer历史记录",
                              .TailList = {Pause(25)}, .Layout = Row(4)},
                             {Policy(HKCU, kIePrivacy, L"ClearBrowsingHistoryOnExit", 1)}));
    // This entry is built by hand because its service steps have no RegistrySwitch form. Only the
    // stop-and-disable pair is guarded, so a missing lfsvc still lets SensorPermissionState be
    // written. In the undo list the start type is set to auto before sc start, since a disabled
    // service cannot be started.
    t.push_back({.Control = L"CheckBox11", .Caption = L"禁用Windows地理位置服务",
                 .ApplyList = {Guarded({StopService(L"lfsvc"),
                                        ConfigureService(L"lfsvc", L"disabled")}),
                               SetDword(HKLM, kSensorOverrides, L"SensorPermissionState", 0)},
                 .UndoList = {Guarded({ConfigureService(L"lfsvc", L"auto"),
                                       RunHidden(L"cmd.exe /c sc start lfsvc", Scope::Machine)}),
                              SetDword(HKLM, kSensorOverrides, L"SensorPermissionState", 1)},
                 .Layout = Row(6)});
    // This entry mixes both switch kinds. The undo list therefore deletes DisableLocation and
    // DisableSensors but sets SensorPermissionState back to 1, in the same order as the apply
    // list.
    t.push_back(WithSwitches({.Control = L"CheckBox26", .Caption = L"禁用位置、传感器和GPS请求",
                              .TailList = {Pause(25)}, .Layout = Row(7)},
                             {Policy(HKLM, kLocationPolicy, L"DisableLocation", 1),
                              Policy(HKLM, kLocationPolicy, L"DisableSensors", 1),
                              Switch(HKCU, kSensorPermissions, L"SensorPermissionState", 0, 1)}));
    // Each value has its own undo state: SpyNetReporting returns to 2 and SubmitSamplesConsent to
    // 1, rather than being deleted.
    t.push_back(WithSwitches({.Control = L"CheckBox28", .Caption = L"禁用Windows Defender数据提交",
                              .TailList = {Pause(25)}, .Layout = Row(8)},
                             {Switch(HKLM, kSpynet, L"SpyNetReporting", 0, 2),
                              Switch(HKLM, kSpynet, L"SubmitSamplesConsent", 0, 1)}));
    // Drawn at row 5 although pushed sixth, so it is focused after rows 6 to 8. Enabled is
    // switched under both roots, and the policy value is deleted on undo.
    t.push_back(WithSwitches({.Control = L"CheckBox27", .Caption = L"阻止应用程序使用我的广告ID",
                              .TailList = {Pause(25)}, .Layout = Row(5)},
                             {Policy(HKLM, kAdPolicy, L"DisabledByGroupPolicy", 1),
                              Switch(HKLM, kAdInfo, L"Enabled", 0, 1),
                              Switch(HKCU, kAdInfo, L"Enabled", 0, 1)}));
    // A single policy value that undo deletes.
    t.push_back(WithSwitches({.Control = L"CheckBox30", .Caption = L"阻止Windows Media DRM Internet访问",
                              .TailList = {Pause(25)}, .Layout = Row(9)},
                             {Policy(HKLM, kWmdrm, L"DisableOnline", 1)}));
    // Both values are set to 3 on apply and deleted on undo.
    t.push_back(WithSwitches({.Control = L"CheckBox34", .Caption = L"提高Windows搜索隐私",
                              .TailList = {Pause(25)}, .Layout = Row(10)},
                             {Policy(HKLM, kSearchPolicy, L"ConnectedSearchPrivacy", 3),
                              Policy(HKLM, kSearchPolicy, L"ConnectedSearchSafeSearch", 3)}));
    // Writes only for a user whose Edge container already exists.
    t.push_back(WithSwitches({.Control = L"CheckBox35", .Caption = L"总是在Microsoft Edge上发送DoNotTrack",
                              .TailList = {Pause(25)}, .Layout = Row(3)},
                             {If(KeyExists(kEdgeMain), {Switch(HKCU, kEdgeMain, L"DoNotTrack", 1, 0)})}));
    // The app-access tweaks fill rows 16 to 24 (CheckBox51 to CheckBox56, then CheckBox66,
    // CheckBox68 and CheckBox69). Each writes exactly one AppAccess entry.
    t.push_back(WithSwitches({.Control = L"CheckBox51", .Caption = L"禁用应用程序访问帐户信息",
                              .TailList = {Pause(25)}, .Layout = Row(16)},
                             {AppAccess(L"{C1D23ACC-752B-43E5-8448-8D0E519CD6D6}")}));
    t.push_back(WithSwitches({.Control = L"CheckBox52", .Caption = L"禁用应用程序访问消息",
                              .TailList = {Pause(25)}, .Layout = Row(17)},
                             {AppAccess(L"{992AFA70-6F47-4148-B3E9-3003349C1548}")}));
    t.push_back(WithSwitches({.Control = L"CheckBox53", .Caption = L"禁用应用程序对无线电的访问",
                              .TailList = {Pause(25)}, .Layout = Row(18)},
                             {AppAccess(L"{A8804298-2D5F-42E3-9531-9C8C39EB29CE}")}));
    t.push_back(WithSwitches({.Control = L"CheckBox54", .Caption = L"禁用对摄像头的应用程序访问",
                              .TailList = {Pause(25)}, .Layout = Row(19)},
                             {AppAccess(L"{E5323777-F976-4f5b-9B55-B94699C46E44}")}));
    t.push_back(WithSwitches({.Control = L"CheckBox55", .Caption = L"禁用对麦克风的应用程序访问",
                              .TailList = {Pause(25)}, .Layout = Row(20)},
                             {AppAccess(L"{2EEF81BE-33FA-4800-9670-1CD474972C3F}")}));
    t.push_back(WithSwitches({.Control = L"CheckBox56", .Caption = L"禁用对日历的应用访问",
                              .TailList = {Pause(25)}, .Layout = Row(21)},
                             {AppAccess(L"{D89823BA-7180-4B81-B50C-7E471E6121A3}")}));
    // Apply writes 1 and undo writes 0, so after undo the value still exists.
    t.push_back(WithSwitches({.Control = L"CheckBox59", .Caption = L"阻止Internet Explorer上的地理位置",
                              .TailList = {Pause(25)}, .Layout = Row(26)},
                             {Switch(HKCU, kIeGeolocation, L"BlockAllWebsites", 1, 0)}));
    // The same FPEnabled value is switched under HKCU and under HKLM, so both roots end in the
    // same state.
    t.push_back(WithSwitches({.Control = L"CheckBox64", .Caption = L"禁用Microsoft Edge上的页面预测",
                              .TailList = {Pause(25)}, .Layout = Row(25)},
                             {Switch(HKCU, kEdgeFlipAhead, L"FPEnabled", 0, 1),
                              Switch(HKLM, kEdgeFlipAhead, L"FPEnabled", 0, 1)}));
    // Unlike the other search tweaks, this one writes under HKCU at kSearch, not under the HKLM
    // policy path.
    t.push_back(WithSwitches({.Control = L"CheckBox102", .Caption = L"阻止Cortana在Web上搜索（Bing搜索）",
                              .TailList = {Pause(25)}, .Layout = Row(11)},
                             {Policy(HKCU, kSearch, L"BingSearchEnabled", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox103", .Caption = L"阻止Windows Search使用位置",
                              .TailList = {Pause(25)}, .Layout = Row(15)},
                             {Policy(HKLM, kSearchPolicy, L"AllowSearchToUseLocation", 0)}));
    // Writes AllowCortana 0 under the shared search policy path; undo deletes it.
    t.push_back(WithSwitches({.Control = L"CheckBox104", .Caption = L"【中文解释】：残疾人窗口搜索",
                              .TailList = {Pause(25)}, .Layout = Row(12)},
                             {Policy(HKLM, kSearchPolicy, L"AllowCortana", 0)}));
    // Three values at one path; undo deletes all three in the same order.
    t.push_back(WithSwitches({.Control = L"CheckBox105", .Caption = L"在Windows搜索中禁用Web搜索",
                              .TailList = {Pause(25)}, .Layout = Row(13)},
                             {Policy(HKLM, kSearchPolicy, L"ConnectedSearchUseWeb", 0),
                              Policy(HKLM, kSearchPolicy, L"ConnectedSearchUseWebOverMeteredConnections", 0),
                              Policy(HKLM, kSearchPolicy, L"DisableWebSearch", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox106", .Caption = L"在Microsoft Edge上禁用Cortana",
                              .TailList = {Pause(25)}, .Layout = Row(14)},
                             {Policy(HKCU, kEdgeServiceUI, L"EnableCortana", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox107", .Caption = L"不显示最常用的程序",
                              .TailList = {Pause(25)}, .Layout = Row(27)},
                             {Policy(HKCU, kExplorerAdvanced, L"Start_TrackProgs", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox108", .Caption = L"不在跳转列表中显示最近打开的项目",
                              .TailList = {Pause(25)}, .Layout = Row(28)},
                             {Policy(HKCU, kExplorerAdvanced, L"Start_TrackDocs", 0)}));
    // Four values across two roots and two paths. Undo deletes each one rather than restoring a
    // prior setting.
    t.push_back(WithSwitches({.Control = L"CheckBox109", .Caption = L"不保存最近的文档历史记录",
                              .TailList = {Pause(25)}, .Layout = Row(29)},
                             {Policy(HKCU, kExplorerPolicy, L"NoRecentDocsHistory", 1),
                              Policy(HKLM, kExplorerPolicy, L"NoRecentDocsHistory", 1),
                              Policy(HKCU, kExplorer, L"ShowRecent", 0),
                              Policy(HKCU, kExplorer, L"ShowFrequent", 0)}));
    // The same value name is written under both roots, so undo removes both.
    t.push_back(WithSwitches({.Control = L"CheckBox110", .Caption = L"禁用“最近使用的文档”菜单",
                              .TailList = {Pause(25)}, .Layout = Row(30)},
                             {Policy(HKCU, kExplorerPolicy, L"NoRecentDocsMenu", 1),
                              Policy(HKLM, kExplorerPolicy, L"NoRecentDocsMenu", 1)}));
    // Same shape as CheckBox110, with a different value name under the same path.
    t.push_back(WithSwitches({.Control = L"CheckBox111", .Caption = L"禁用网上邻居的最近共享",
                              .TailList = {Pause(25)}, .Layout = Row(31)},
                             {Policy(HKCU, kExplorerPolicy, L"NoRecentDocsNetHood", 1),
                              Policy(HKLM, kExplorerPolicy, L"NoRecentDocsNetHood", 1)}));
    // The paths are quoted: a profile path with a blank would otherwise split del's argument.
    // The shell comes back as the desktop user, never elevated.
    t.push_back({.Control = L"CheckBox112", .Caption = L"清空最近的文档和最近的项目",
                 .ApplyList = {Guarded({
                     RunHidden(LR"(cmd.exe /c del /F /Q "%APPDATA%\Microsoft\Windows\Recent\*")",
                               DeletesFiles(LR"(%APPDATA%\Microsoft\Windows\Recent\*)")),
                     RunHidden(LR"(cmd.exe /c del /F /Q "%APPDATA%\Microsoft\Windows\Recent\AutomaticDestinations\*")",
                               DeletesFiles(LR"(%APPDATA%\Microsoft\Windows\Recent\AutomaticDestinations\*)")),
                     RunHidden(LR"(cmd.exe /c del /F /Q "%APPDATA%\Microsoft\Windows\Recent\CustomDestinations\*")",
                               DeletesFiles(LR"(%APPDATA%\Microsoft\Windows\Recent\CustomDestinations\*)")),
                     RunHidden(L"cmd.exe /c taskkill /f /im explorer.exe", Scope::User),
                     RunHiddenAsDesktopUser(L"cmd.exe /c start explorer.exe"),
                 })},
                 .SameInBothModes = true, .Layout = Row(32)});
    // Drawn at row 1 but pushed late, so it takes focus near the end. Its HKLM value is set to 1
    // on apply and 0 on undo, with no pause.
    t.push_back(WithSwitches({.Control = L"CheckBox40", .Caption = L"禁用密码显示按钮",
                              .Layout = Row(1)},
                             {Switch(HKLM, kCredUI, L"DisablePasswordReveal", 1, 0)}));
    // The rules name the running search process's own path, looked up afresh for each rule;
    // undo deletes them by name whether or not the process runs.
    t.push_back({.Control = L"CheckBox114", .Caption = L"块（searchui.exe科塔娜在线Windows防火墙）",
                 .ApplyList = {If(ImageRunning(kSearchUI), {
                     Guarded({
                         RunHidden(WithRunningImagePath(
                             LR"(cmd.exe /c netsh advfirewall firewall add rule name="Block SearchUI.exe (Cortana) Inbound" dir=in action=block program=")",
                             kSearchUI, L"\""), RuleExists(kSearchUIInbound, true)),
                         RunHidden(WithRunningImagePath(
                             LR"(cmd.exe /c netsh advfirewall firewall add rule name="Block SearchUI.exe (Cortana) Outbound" dir=out action=block program=")",
                             kSearchUI, L"\""), RuleExists(kSearchUIOutbound, true)),
                     }),
                     Pause(500),
                 })},
                 .UndoList = {Guarded({
                     RunHidden(LR"(cmd.exe /c netsh advfirewall firewall delete rule name="Block SearchUI.exe (Cortana) Inbound")",
                               RuleExists(kSearchUIInbound, false)),
                     RunHidden(LR"(cmd.exe /c netsh advfirewall firewall delete rule name="Block SearchUI.exe (Cortana) Outbound")",
                               RuleExists(kSearchUIOutbound, false)),
                 })},
                 .Layout = Row(33)});
    // Hand-built like CheckBox11, but undo deletes Disabled instead of writing a value.
    // Configuring the service as auto comes before sc start, since a disabled service cannot be
    // started. It sits at row 35, below CheckBox3 at row 34, yet is pushed before it.
    t.push_back({.Control = L"CheckBox14", .Caption = L"禁用Windows错误报告（WER）",
                 .ApplyList = {Guarded({StopService(L"WerSvc"),
                                        ConfigureService(L"WerSvc", L"disabled")}),
                               SetDword(HKLM, kWer, L"Disabled", 1)},
                 .UndoList = {Guarded({ConfigureService(L"WerSvc", L"auto"),
                                       RunHidden(L"cmd.exe /c sc start WerSvc", Scope::Machine)}),
                              DeleteValue(HKLM, kWer, L"Disabled")},
                 .Layout = Row(35)});
    // Row 34 lies at y 15 + 23 * 33 = 774. The wider 397 box is one of only two width overrides on
    // this tab.
    t.push_back(WithSwitches({.Control = L"CheckBox3", .Caption = L"阻止发送二级数据（WER）",
                              .Layout = Row(34, 397)},
                             {Policy(HKLM, kWer, L"DontSendAdditionalData", 1)}));
    // The email entry continues the app-access block at row 22 after the firewall and
    // error-reporting entries, so the block's focus order is split.
    t.push_back(WithSwitches({.Control = L"CheckBox66", .Caption = L"禁止应用程序访问电子邮件",
                              .TailList = {Pause(25)}, .Layout = Row(22)},
                             {AppAccess(L"{9231CB4C-BF57-4AF3-8C55-FDA7BFCC04C5}")}));
    t.push_back(WithSwitches({.Control = L"CheckBox68", .Caption = L"禁用对呼叫历史记录的应用程序访问",
                              .TailList = {Pause(25)}, .Layout = Row(23)},
                             {AppAccess(L"{8BC668CF-7728-45BD-93F8-CF2B3B41D7AB}")}));
    // The entry here is a plain name rather than a braced key, yet AppAccess builds the path in
    // the same way.
    t.push_back(WithSwitches({.Control = L"CheckBox69", .Caption = L"防止应用程序跨无线设备共享信息",
                              .TailList = {Pause(25)}, .Layout = Row(24)},
                             {AppAccess(L"LooselyCoupled")}));
    // Apply writes 0 and undo writes 1; no value is deleted.
    t.push_back(WithSwitches({.Control = L"CheckBox137", .Caption = L"禁用锁定屏幕上的“获取乐趣”、“提示”、“技巧”等",
                              .Layout = Row(36)},
                             {Switch(HKCU, kContentDelivery, L"RotatingLockScreenOverlayEnabled", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox138", .Caption = L"开始时禁用应用程序建议",
                              .Layout = Row(37)},
                             {Switch(HKCU, kContentDelivery, L"SystemPaneSuggestionsEnabled", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox139", .Caption = L"禁用建议的应用程序的静默安装",
                              .Layout = Row(38)},
                             {Switch(HKCU, kContentDelivery, L"SilentInstalledAppsEnabled", 0, 1)}));
    // The second width override on this tab, 358 instead of 300.
    t.push_back(WithSwitches({.Control = L"CheckBox140", .Caption = L"完全禁用内容传递（广告、建议）",
                              .Layout = Row(39, 358)},
                             {Switch(HKCU, kContentDelivery, L"ContentDeliveryAllowed", 0, 1)}));
    // A single HKLM policy value that undo deletes.
    t.push_back(WithSwitches({.Control = L"CheckBox113", .Caption = L"禁用Microsoft用户体验",
                              .TailList = {Pause(25)}, .Layout = Row(40)},
                             {Policy(HKLM, kCloudContent, L"DisableWindowsConsumerFeatures", 1)}));
    // Pushed before CheckBox25 although it is drawn below it (row 42 against row 41), so focus
    // moves upward here.
    t.push_back(WithSwitches({.Control = L"CheckBox22", .Caption = L"阻止WiFi感知共享凭据",
                              .TailList = {Pause(25)}, .Layout = Row(42)},
                             {Policy(HKLM, kWifiSense, L"WiFiSenseCredShared", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox25", .Caption = L"阻止WiFi感知连接到开放热点",
                              .TailList = {Pause(25)}, .Layout = Row(41)},
                             {Policy(HKLM, kWifiSense, L"WiFiSenseOpen", 0)}));

    // Runs after every push, so it overrides any Tab or DefaultChecked value given above. Every
    // privacy tweak starts unticked.
    for (Tweak& tweak : t) {
        tweak.Tab = TabPage::Privacy;
        tweak.DefaultChecked = false;
    }
    // tab already holds the tweaks, since t referred to its list.
    return tab;
}

}  // namespace

// The function-local static is built once, on the first call, and C++ makes that first
// initialization thread-safe. Later calls return the same object, which lives until the program
// exits.
const CatalogueTab& PrivacyTab() {
    static const CatalogueTab tab = Build();
    return tab;
}

}  // namespace vorlisk
