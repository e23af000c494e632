// Advanced tab (page 3): explorer, browser and system settings that are not about tracking.
#include "catalogue/catalogue.h"
#include "catalogue/registry_switch.h"
#include "catalogue/service_steps.h"

namespace vorlisk {

namespace {

using namespace steps;

// Every box is 300 wide in the window's font; the rows are not evenly spaced, so each y is given.
BoxLayout At(int row, int y) {
    // For example At(3, 63) is the box in row 3 at y 63. Most rows here step by 23 pixels from y
    // 16, but row 2 is 24 below row 1 and row 18 is 24 below row 17.
    return BoxLayout{row, y, 300};
}

// Key paths start with a backslash and name no hive; the hive is passed separately as the first
// argument of Switch or Policy. This key is shared by CheckBox4 and CheckBox41.
const wchar_t* const kExplorerAdvanced = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Advanced)";
// Used by CheckBox63, whose switch writes the strings "yes" and "no" rather than DWORDs.
const wchar_t* const kEdgeNewWindows =
    LR"(\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppContainer\Storage\microsoft.microsoftedge_8wekyb3d8bbwe\MicrosoftEdge\New Windows)";
// Both values written by CheckBox144 live under this key.
const wchar_t* const kTerminalServer = LR"(\SYSTEM\CurrentControlSet\Control\Terminal Server)";
// CheckBox13 and CheckBox9 write different values here, and their second values differ: 2 for the
// 8dot3 setting and 0 for the last-access setting.
const wchar_t* const kFileSystem = LR"(\SYSTEM\CurrentControlSet\Control\FileSystem)";
// CheckBox100 sets the default value of this key, named by the empty string, to
// "@SYS:DoesNotExist".
const wchar_t* const kAutorunMapping = LR"(\SOFTWARE\Microsoft\Windows NT\CurrentVersion\IniFileMapping\Autorun.inf)";
// The storage and camera keys come in pairs, a default-selection key and a user-chosen key.
// CheckBox141 and CheckBox142 each set the default value of both keys in their pair to
// "MSTakeNoAction".
const wchar_t* const kStorageDefault =
    LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\AutoplayHandlers\EventHandlersDefaultSelection\StorageOnArrival)";
const wchar_t* const kStorageChosen =
    LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\AutoplayHandlers\UserChosenExecuteHandlers\StorageOnArrival)";
const wchar_t* const kCameraChosen =
    LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\AutoplayHandlers\UserChosenExecuteHandlers\CameraAlternate\ShowPicturesOnArrival)";
const wchar_t* const kCameraDefault =
    LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\AutoplayHandlers\EventHandlersDefaultSelection\CameraAlternate\ShowPicturesOnArrival)";

// The tweaks are pushed in focus order into tab.tweaks through the alias t. Each entry's Tab and
// DefaultChecked are then overwritten at the end, so the literals never set them.
CatalogueTab Build() {
    CatalogueTab tab{TabPage::Advanced, L"TabSheet4", L"高级调整", L"ScrollBox6", {}, std::nullopt};
    auto& t = tab.tweaks;

    // In focus order: the display order, except that CheckBox144 (row 17) comes last.
    t.push_back(WithSwitches({.Control = L"CheckBox4", .Caption = L"显示隐藏文件和系统文件",
                              .TailList = {Pause(100)}, .Layout = At(1, 16)},
                             {Switch(HKCU, kExplorerAdvanced, L"Hidden", 1, 0),
                              Switch(HKCU, kExplorerAdvanced, L"ShowSuperHidden", 1, 0)}));
    // The value's first and second arguments are 0 and 1, the reverse of the other switches here,
    // because this value hides extensions rather than showing them.
    t.push_back(WithSwitches({.Control = L"CheckBox41", .Caption = L"显示已知文件的文件扩展名",
                              .TailList = {Pause(25)}, .Layout = At(2, 40)},
                             {Switch(HKCU, kExplorerAdvanced, L"HideFileExt", 0, 1)}));
    // Undo only allows the service to start again on demand; it does not start it.
    t.push_back({.Control = L"CheckBox16", .Caption = L"禁用远程注册表服务",
                 .ApplyList = ServiceOff(L"RemoteRegistry"),
                 .UndoList = {Guarded({ConfigureService(L"RemoteRegistry", L"demand")})},
                 .Layout = At(3, 63)});
    // Policy takes one value, where Switch takes two.
    t.push_back(WithSwitches({.Control = L"CheckBox20", .Caption = L"禁止执行16位进程（ntvdm）",
                              .TailList = {Pause(25)}, .Layout = At(4, 86)},
                             {Policy(HKLM, LR"(\Software\Policies\Microsoft\Windows\AppCompat)", L"VDMDisallowed", 1)}));
    // Writes both the default value of the AlwaysUnloadDLL key and a value of that name under
    // Explorer, each with the same 1 and 0.
    t.push_back(WithSwitches({.Control = L"CheckBox36", .Caption = L"强制Windows从内存中卸载DLL",
                              .TailList = {Pause(25)}, .Layout = At(5, 109)},
                             {Switch(HKLM, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\AlwaysUnloadDLL)", L"", 1, 0),
                              Switch(HKLM, LR"(\Software\Microsoft\Windows\CurrentVersion\Explorer)", L"AlwaysUnloadDLL", 1, 0)}));
    // The Internet Explorer setting is a DWORD policy, while the Edge one below is a string switch
    // under the app container's storage key.
    t.push_back(WithSwitches({.Control = L"CheckBox57", .Caption = L"启用Internet Explorer弹出窗口阻止程序",
                              .TailList = {Pause(25)}, .Layout = At(6, 132)},
                             {Policy(HKCU, LR"(\SOFTWARE\Microsoft\Internet Explorer\New Windows)", L"PopupMgr", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox63", .Caption = L"启用Microsoft Edge弹出窗口阻止程序",
                              .TailList = {Pause(25)}, .Layout = At(7, 155)},
                             {Switch(HKCU, kEdgeNewWindows, L"PopupMgr", L"yes", L"no")}));
    // SFCDisable is written as 0 here, not 1.
    t.push_back(WithSwitches({.Control = L"CheckBox96", .Caption = L"使Windows文件保护（证监会）",
                              .TailList = {Pause(25)}, .Layout = At(8, 178)},
                             {Policy(HKLM, LR"(\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon)", L"SFCDisable", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox97", .Caption = L"退出时清空Internet Explorer临时文件",
                              .TailList = {Pause(25)}, .Layout = At(9, 201)},
                             {Policy(HKCU, LR"(\Software\Microsoft\Windows\CurrentVersion\Internet Settings)", L"EmptyTemporary", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox98", .Caption = L"启用Internet Explorer内存保护",
                              .TailList = {Pause(25)}, .Layout = At(10, 224)},
                             {Policy(HKCU, LR"(\Software\Microsoft\Internet Explorer\Main)", L"EnableMemProt", 1)}));
    // This writes under the Session Manager key with the HKLM root.
    t.push_back(WithSwitches({.Control = L"CheckBox99", .Caption = L"限制对基本系统对象的更改",
                              .TailList = {Pause(25)}, .Layout = At(11, 247)},
                             {Policy(HKLM, LR"(\SYSTEM\CurrentControlSet\Control\Session Manager)", L"ProtectionMode", 1)}));
    // Undo leaves the mapping's default value present but empty.
    t.push_back(WithSwitches({.Control = L"CheckBox100", .Caption = L"完全阻止并禁用autorun.inf文件",
                              .TailList = {Pause(25)}, .Layout = At(12, 270)},
                             {Policy(HKLM, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\Explorer)", L"NoAutorun", 1),
                              Policy(HKCU, LR"(\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer)", L"NoAutorun", 1),
                              Switch(HKLM, kAutorunMapping, L"", L"@SYS:DoesNotExist", L"")}));
    // Only the HKCU policy is written; CheckBox141 and CheckBox142 handle removable storage and
    // memory cards separately.
    t.push_back(WithSwitches({.Control = L"CheckBox101", .Caption = L"禁用任何设备的自动播放",
                              .TailList = {Pause(25)}, .Layout = At(13, 293)},
                             {Policy(HKCU, LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\AutoplayHandlers)", L"DisableAutoplay", 1)}));
    // The rule name must match exactly in the add command, the delete command and both RuleExists
    // checks. RuleExists takes true on apply and false on undo.
    t.push_back({.Control = L"CheckBox42", .Caption = L"阻止Windows防火墙上的传入连接",
                 .ApplyList = {Guarded({RunHidden(LR"(cmd.exe /c netsh advfirewall firewall add rule name="Block Incoming Connections" dir=in action=block enable=yes)",
                                                  RuleExists(L"Block Incoming Connections", true))})},
                 .UndoList = {Guarded({RunHidden(LR"(cmd.exe /c netsh advfirewall firewall delete rule name="Block Incoming Connections")",
                                                 RuleExists(L"Block Incoming Connections", false))})},
                 .Layout = At(14, 316)});
    // AutoReboot is 0 on apply and goes back to 1 on undo.
    t.push_back(WithSwitches({.Control = L"CheckBox15", .Caption = L"在系统崩溃时禁用自动重新启动",
                              .TailList = {Pause(25)}, .Layout = At(15, 339)},
                             {Switch(HKLM, LR"(\SYSTEM\CurrentControlSet\Control\CrashControl)", L"AutoReboot", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox21", .Caption = L"禁用Windows远程协助",
                              .TailList = {Pause(25)}, .Layout = At(16, 362)},
                             {Policy(HKLM, LR"(\System\CurrentControlSet\Control\Remote Assistance)", L"fAllowToGetHelp", 0)}));
    // The second value is 2, not 0.
    t.push_back(WithSwitches({.Control = L"CheckBox13", .Caption = L"禁用NTFS短文件名（8dot3）",
                              .TailList = {Pause(25)}, .Layout = At(18, 409)},
                             {Switch(HKLM, kFileSystem, L"NtfsDisable8dot3NameCreation", 1, 2)}));
    t.push_back(WithSwitches({.Control = L"CheckBox9", .Caption = L"禁用NTFS上次访问时间戳",
                              .TailList = {Pause(25)}, .Layout = At(19, 432)},
                             {Switch(HKLM, kFileSystem, L"NtfsDisableLastAccessUpdate", 1, 0)}));
    // These services use the ServiceOff and ServiceOn pair, unlike CheckBox16, whose undo only
    // reconfigures the service to demand start.
    t.push_back({.Control = L"CheckBox94", .Caption = L"禁用Windows Media Player网络共享服务",
                 .ApplyList = ServiceOff(L"WMPNetworkSvc"), .UndoList = ServiceOn(L"WMPNetworkSvc"),
                 .Layout = At(20, 455)});
    t.push_back({.Control = L"CheckBox95", .Caption = L"禁用TCP/IP Netbios帮助程序服务",
                 .ApplyList = ServiceOff(L"lmhosts"), .UndoList = ServiceOn(L"lmhosts"),
                 .Layout = At(21, 478)});
    {
        // The lists are built by hand because this tweak pairs the service steps with a policy
        // DWORD. The DWORD is appended after the service steps in both lists.
        ActionList apply = ServiceOff(L"PcaSvc");
        apply.push_back(SetDword(HKLM, LR"(\SOFTWARE\Policies\Microsoft\Windows\AppCompat)", L"DisablePCA", 1));
        ActionList undo = ServiceOn(L"PcaSvc");
        undo.push_back(SetDword(HKLM, LR"(\SOFTWARE\Policies\Microsoft\Windows\AppCompat)", L"DisablePCA", 0));
        t.push_back({.Control = L"CheckBox39", .Caption = L"禁用程序兼容性助手服务",
                     .ApplyList = apply, .UndoList = undo, .Layout = At(22, 501)});
    }
    // ClearPageFileAtShutdown is 1 on apply and 0 on undo.
    t.push_back(WithSwitches({.Control = L"CheckBox17", .Caption = L"系统关闭时清除页面文件",
                              .TailList = {Pause(25)}, .Layout = At(23, 524)},
                             {Switch(HKLM, LR"(\SYSTEM\CurrentControlSet\Control\Session Manager\Memory Management)", L"ClearPageFileAtShutdown", 1, 0)}));
    // This row and CheckBox142 have no TailList, unlike every other switch row on this tab, which
    // ends with a pause.
    t.push_back(WithSwitches({.Control = L"CheckBox141", .Caption = L"对可移动设备自动播放不执行任何操作",
                              .Layout = At(24, 547)},
                             {Switch(HKCU, kStorageDefault, L"", L"MSTakeNoAction", L""),
                              Switch(HKCU, kStorageChosen, L"", L"MSTakeNoAction", L"")}));
    t.push_back(WithSwitches({.Control = L"CheckBox142", .Caption = L"对存储卡自动播放不执行任何操作",
                              .Layout = At(25, 570)},
                             {Switch(HKCU, kCameraChosen, L"", L"MSTakeNoAction", L""),
                              Switch(HKCU, kCameraDefault, L"", L"MSTakeNoAction", L"")}));
    // This box sits on screen between CheckBox21 (row 16, y 362) and CheckBox13 (row 18, y 409).
    // It writes two policies under the same key: fDenyTSConnections as 1 and AllowTSConnections as
    // 0.
    t.push_back(WithSwitches({.Control = L"CheckBox144", .Caption = L"不允许远程桌面连接到此PC",
                              .TailList = {Pause(25)}, .Layout = At(17, 385)},
                             {Policy(HKLM, kTerminalServer, L"fDenyTSConnections", 1),
                              Policy(HKLM, kTerminalServer, L"AllowTSConnections", 0)}));

    // Every tweak on this tab is placed on the Advanced page and starts unchecked, whatever its
    // literal said.
    for (Tweak& tweak : t) {
        tweak.Tab = TabPage::Advanced;
        tweak.DefaultChecked = false;
    }
    // The tab is returned by value and held in the function-local static below.
    return tab;
}

}  // namespace

// The language guarantees the static is built exactly once, on the first call, even when calls
// race. Every later call returns a reference to that same object.
const CatalogueTab& AdvancedTab() {
    static const CatalogueTab tab = Build();
    return tab;
}

}  // namespace vorlisk
