// General tab (page 2): shell behaviour, updates, notifications, OneDrive and sleep.
#include "catalogue/catalogue.h"
#include "catalogue/registry_switch.h"
#include "catalogue/service_steps.h"

#include "build_settings.h"

namespace vorlisk {

namespace {

using namespace steps;

// Rows are 23 pixels apart; from row 7 on the boxes stand one pixel lower.
BoxLayout Row(int row) {
    const int top = row <= 6 ? 17 : 18;
    return BoxLayout{row, top + 23 * (row - 1), 300};
}

const wchar_t* const kExplorerPolicies = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\Explorer)";
const wchar_t* const kDriverSearching = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\DriverSearching)";
const wchar_t* const kDeviceMetadata = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Device Metadata)";
const wchar_t* const kDeliveryConfig = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\DeliveryOptimization\Config)";
const wchar_t* const kDelivery = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\DeliveryOptimization)";
const wchar_t* const kGwx = LR"(\SOFTWARE\Policies\Microsoft\Windows\GWX)";
const wchar_t* const kOsUpgrade = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\OSUpgrade)";
const wchar_t* const kWindowsUpdatePolicy = LR"(\SOFTWARE\Policies\Microsoft\Windows\WindowsUpdate)";
const wchar_t* const kWindowsUpdateUx = LR"(\SOFTWARE\Microsoft\WindowsUpdate\UX\Settings)";
const wchar_t* const kExplorerAdvanced = LR"(\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced)";
const wchar_t* const kMaps = LR"(\SYSTEM\Maps)";
const wchar_t* const kExplorer = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer)";
const wchar_t* const kPrefetch = LR"(\SYSTEM\CurrentControlSet\Control\Session Manager\Memory Management\PrefetchParameters)";
const wchar_t* const kIeMain = LR"(\SOFTWARE\Microsoft\Internet Explorer\Main)";
const wchar_t* const kPersonalization = LR"(\SOFTWARE\Policies\Microsoft\Windows\Personalization)";
const wchar_t* const kEdgeSearchScopes = LR"(\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppContainer\Storage\microsoft.microsoftedge_8wekyb3d8bbwe\MicrosoftEdge\User\Default\SearchScopes)";
const wchar_t* const kWindowsStore = LR"(\SOFTWARE\Policies\Microsoft\WindowsStore)";
const wchar_t* const kPreviewBuilds = LR"(\Software\Policies\Microsoft\Windows\PreviewBuilds)";
const wchar_t* const kOneDrivePolicy = LR"(\Software\Policies\Microsoft\Windows\OneDrive)";
const wchar_t* const kUserProfile = LR"(\Control Panel\International\User Profile)";
const wchar_t* const kSiufRules = LR"(\SOFTWARE\Microsoft\Siuf\Rules)";
const wchar_t* const kUsb = LR"(\SOFTWARE\Microsoft\Shell\USB)";
const wchar_t* const kContentDelivery = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\ContentDeliveryManager)";
const wchar_t* const kSoftLanding = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\SoftLanding)";
const wchar_t* const kPushNotifications = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\PushNotifications)";
const wchar_t* const kNotifications = LR"(\SOFTWARE\Microsoft\Windows\CurrentVersion\Notifications\Settings)";
const wchar_t* const kPowerSchemes = LR"(\System\CurrentControlSet\Control\Power\User\PowerSchemes)";
const wchar_t* const kSleepTimeout = LR"(\System\CurrentControlSet\Control\Power\User\PowerSchemes\381b4222-f694-41f0-9685-ff5bb260df2e\238c9fa8-0aad-41ed-83f4-97be242c8f20\29f6c1db-86da-48c5-9fdb-f2b67b1f44da)";
const wchar_t* const kHibernateTimeout = LR"(\System\CurrentControlSet\Control\Power\User\PowerSchemes\381b4222-f694-41f0-9685-ff5bb260df2e\238c9fa8-0aad-41ed-83f4-97be242c8f20\9d7815a6-7ee4-497e-8888-515a05f02364)";
const wchar_t* const kBalancedScheme = L"381b4222-f694-41f0-9685-ff5bb260df2e";

// Stops and disables the Xbox services; the undo only sets them back to manual start (sc calls it "demand").
ActionList XboxOff() {
    return {Guarded({
        StopService(L"XblAuthManager"),
        StopService(L"XblGameSave"),
        StopService(L"XboxNetApiSvc"),
        ConfigureService(L"XblAuthManager", L"disabled"),
        ConfigureService(L"XblGameSave", L"disabled"),
        ConfigureService(L"XboxNetApiSvc", L"disabled"),
    })};
}

ActionList XboxManual() {
    return {Guarded({
        ConfigureService(L"XblAuthManager", L"demand"),
        ConfigureService(L"XblGameSave", L"demand"),
        ConfigureService(L"XboxNetApiSvc", L"demand"),
    })};
}

// The setup program lives in the 32-bit system folder of whichever system this is. Its uninstall
// is noted in the run's journal as a change that cannot be put back.
TweakAction OneDriveSetup(const wchar_t* argument) {
    const auto setup = [argument](const std::wstring& program) {
        TweakAction step = RunHidden(L"cmd.exe /c " + program + L" " + argument, Scope::User);
        if (std::wstring(argument) == L"/uninstall") step.effect = UninstallsOneDrive(program);
        return step;
    };
    return If(Is64BitOs(), {setup(LR"(%SystemRoot%\SysWOW64\OneDriveSetup.exe)")},
              {setup(LR"(%SystemRoot%\System32\OneDriveSetup.exe)")});
}

// Removes OneDrive with the shell stopped, so that nothing holds its folders open.
ActionList OneDriveRemove() {
    return {Guarded({
        KillProcessByName(L"explorer.exe"),
        Pause(500),
        RunHidden(L"cmd.exe /c taskkill /f /im OneDrive.exe", Scope::User),
        Pause(1000),
        OneDriveSetup(L"/uninstall"),
        Pause(1000),
        // The user's own OneDrive folder holds their files: remove it only when it is empty.
        RunHidden(LR"(cmd.exe /c rd "%UserProfile%\OneDrive" /Q)", DeletesFolder(LR"(%UserProfile%\OneDrive)")),
        RunHidden(LR"(cmd.exe /c rd "%LocalAppData%\Microsoft\OneDrive" /Q /S)",
                  DeletesFolder(LR"(%LocalAppData%\Microsoft\OneDrive)")),
        RunHidden(LR"(cmd.exe /c rd "%ProgramData%\Microsoft OneDrive" /Q /S)",
                  DeletesFolder(LR"(%ProgramData%\Microsoft OneDrive)")),
        // The Windows folder's drive is the system drive.
        RunHidden(WithWindowsDriveRoot(LR"(cmd.exe /c rd ")", LR"(OneDriveTemp" /Q /S)"),
                  DeletesFolder(LR"(%SystemDrive%\OneDriveTemp)")),
        RunHidden(LR"(cmd.exe /c REG Delete "HKEY_CLASSES_ROOT\CLSID\{018D5C66-4533-4307-9B53-224DE2ED1FE6}" /f)",
                  DeletesClassesKey(LR"(\CLSID\{018D5C66-4533-4307-9B53-224DE2ED1FE6})")),
        If(Is64BitOs(),
           {RunHidden(LR"(cmd.exe /c REG Delete "HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{018D5C66-4533-4307-9B53-224DE2ED1FE6}" /f)",
                      DeletesClassesKey(LR"(\Wow6432Node\CLSID\{018D5C66-4533-4307-9B53-224DE2ED1FE6})"))}),
        Pause(1000),
        // The program runs elevated; the shell it restarts must not.
        RunHiddenAsDesktopUser(L"cmd.exe /c explorer.exe"),
    })};
}

CatalogueTab Build() {
    CatalogueTab tab{TabPage::General, L"TabSheet2", L"常规调整", L"ScrollBox2", {}, std::nullopt};
    auto& t = tab.tweaks;

    // In focus order; Row() gives each box's display row.
    t.push_back(WithSwitches({.Control = L"CheckBox5", .Caption = L"删除文件时总是要求确认",
                              .TailList = {Pause(100)}, .Layout = Row(1)},
                             {Policy(HKCU, kExplorerPolicies, L"ConfirmFileDelete", 1)}));
    t.push_back({.Control = L"CheckBox33", .Caption = L"禁用Microsoft Xbox服务",
                 .ApplyList = XboxOff(), .UndoList = XboxManual(), .Layout = Row(8)});
    t.push_back(WithSwitches({.Control = L"CheckBox37", .Caption = L"推迟Windows升级",
                              .TailList = {Pause(25)}, .Layout = Row(6)},
                             {Switch(HKLM, kWindowsUpdatePolicy, L"DeferUpgrade", 1, 0),
                              Switch(HKLM, kWindowsUpdateUx, L"DeferUpgrade", 1, 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox43", .Caption = L"从Windows更新禁用驱动程序更新",
                              .TailList = {Pause(25)}, .Layout = Row(2)},
                             {Policy(HKLM, kDriverSearching, L"SearchOrderConfig", 0),
                              Policy(HKLM, kDeviceMetadata, L"PreventDeviceMetadataFromNetwork", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox44", .Caption = L"禁用Windows Update P2P分发",
                              .TailList = {Pause(25)}, .Layout = Row(3)},
                             {Policy(HKLM, kDeliveryConfig, L"DODownloadMode", 0),
                              Policy(HKCU, kDelivery, L"SystemSettingsDownloadMode", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox45", .Caption = L"在Windows资源管理器中首先显示驱动器号",
                              .TailList = {Pause(25)}, .Layout = Row(10)},
                             {Policy(HKLM, kExplorer, L"ShowDriveLettersFirst", 4)}));
    t.push_back(WithSwitches({.Control = L"CheckBox46", .Caption = L"使文件资源管理器默认打开“This PC”",
                              .TailList = {Pause(25)}, .Layout = Row(7)},
                             {Policy(HKCU, kExplorerAdvanced, L"LaunchTo", 1)}));
    t.push_back({.Control = L"CheckBox47", .Caption = L"禁用Windows休眠模式",
                 .ApplyList = {Guarded({RunHidden(L"cmd.exe /c powercfg /hibernate off", HibernationOn(false))})},
                 .UndoList = {Guarded({RunHidden(L"cmd.exe /c powercfg /hibernate on", HibernationOn(true))})},
                 .Layout = Row(11)});
    t.push_back(WithSwitches({.Control = L"CheckBox49", .Caption = L"禁用预取和Superfetch功能",
                              .TailList = {Pause(25)}, .Layout = Row(12)},
                             {Switch(HKLM, kPrefetch, L"EnablePrefetcher", 0, 1),
                              Switch(HKLM, kPrefetch, L"EnableSuperfetch", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox60", .Caption = L"将Internet Explorer主页设置为Google（https）",
                              .TailList = {Pause(25)}, .Layout = Row(13)},
                             {Switch(HKCU, kIeMain, L"Start Page", build::kIeStartPageApply, build::kIeStartPageUndo)}));
    t.push_back(WithSwitches({.Control = L"CheckBox61", .Caption = L"始终显示通知区域中的所有图标",
                              .TailList = {Pause(25)}, .Layout = Row(14)},
                             {Policy(HKCU, kExplorer, L"EnableAutoTray", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox62", .Caption = L"不自动更新地图",
                              .TailList = {Pause(25)}, .Layout = Row(9)},
                             {Switch(HKLM, kMaps, L"AutoUpdateEnabled", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox67", .Caption = L"禁用Microsoft Edge上的搜索建议",
                              .TailList = {Pause(25)}, .Layout = Row(16)},
                             {Switch(HKCU, kEdgeSearchScopes, L"ShowSearchSuggestionsGlobal", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox115", .Caption = L"禁用锁定屏幕上的摄像头",
                              .TailList = {Pause(25)}, .Layout = Row(15)},
                             {Policy(HKLM, kPersonalization, L"NoLockScreenCamera", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox58", .Caption = L"禁止Windows商店",
                              .TailList = {Pause(25)}, .Layout = Row(17)},
                             {Policy(HKLM, kWindowsStore, L"RemoveWindowsStore", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox116", .Caption = LR"(禁用预发布功能\设置)",
                              .TailList = {Pause(25)}, .Layout = Row(18)},
                             {Policy(HKLM, kPreviewBuilds, L"EnableConfigFlighting", 0),
                              Policy(HKLM, kPreviewBuilds, L"EnableExperimentation", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox117", .Caption = L"阻止用户访问内部生成控件",
                              .TailList = {Pause(25)}, .Layout = Row(19)},
                             {Policy(HKLM, kPreviewBuilds, L"AllowBuildPreview", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox118", .Caption = L"防止将OneDrive用于文件存储",
                              .TailList = {Pause(25)}, .Layout = Row(20)},
                             {Policy(HKLM, kOneDrivePolicy, L"DisableFileSyncNGSC", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox119", .Caption = L"禁用“获取Windows 10”（GWX）",
                              .TailList = {Pause(25)}, .Layout = Row(4)},
                             {Policy(HKLM, kGwx, L"DisableGWX", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox120", .Caption = L"禁用操作系统升级",
                              .TailList = {Pause(25)}, .Layout = Row(5)},
                             {Policy(HKLM, kOsUpgrade, L"AllowOSUpgrade", 0),
                              Policy(HKLM, kOsUpgrade, L"ReservationsAllowed", 0),
                              Policy(HKLM, kWindowsUpdatePolicy, L"DisableOSUpgrade", 1)}));
    // The undo reinstalls only: removed folders and class registrations stay removed.
    t.push_back({.Control = L"CheckBox8", .Caption = L"完全卸载Microsoft OneDrive",
                 .ApplyList = OneDriveRemove(), .UndoList = {OneDriveSetup(L"/install")},
                 .Layout = Row(21)});
    t.push_back(WithSwitches({.Control = L"CheckBox32", .Caption = L"拒绝网站提供本地相关内容",
                              .TailList = {Pause(25)}, .Layout = Row(22)},
                             {Switch(HKCU, kUserProfile, L"HttpAcceptLanguageOptOut", 1, 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox31", .Caption = L"禁用Windows反馈请求",
                              .TailList = {Pause(25)}, .Layout = Row(23)},
                             {Policy(HKCU, kSiufRules, L"NumberOfSIUFInPeriod", 0),
                              Policy(HKLM, kSiufRules, L"NumberOfSIUFInPeriod", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox70", .Caption = L"USB设备连接错误时通知我",
                              .TailList = {Pause(25)}, .Layout = Row(24)},
                             {Policy(HKCU, kUsb, L"NotifyOnUsbErrors", 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox132", .Caption = L"不显示有关Windows的提示",
                              .Layout = Row(25)},
                             {Switch(HKCU, kContentDelivery, L"SoftLandingEnabled", 0, 1),
                              Switch(HKCU, kSoftLanding, L"Enabled", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox133", .Caption = L"不显示应用程序通知",
                              .Layout = Row(26)},
                             {Switch(HKCU, kPushNotifications, L"ToastEnabled", 0, 1)}));
    t.push_back(WithSwitches({.Control = L"CheckBox134", .Caption = L"不在锁定屏幕上显示通知",
                              .Layout = Row(27)},
                             {Policy(HKCU, kNotifications, L"NOC_GLOBAL_SETTING_ALLOW_TOASTS_ABOVE_LOCK", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox135", .Caption = L"在锁定屏幕上不显示警报、提醒、VOIP呼叫",
                              .Layout = Row(28)},
                             {Policy(HKCU, kNotifications, L"NOC_GLOBAL_SETTING_ALLOW_CRITICAL_TOASTS_ABOVE_LOCK", 0)}));
    t.push_back(WithSwitches({.Control = L"CheckBox136", .Caption = L"演示时隐藏通知",
                              .Layout = Row(29)},
                             {Policy(HKCU, kNotifications, L"NOC_GLOBAL_SETTING_SUPRESS_TOASTS_WHILE_DUPLICATING", 1)}));
    // The undo restores only the sleep time-out; hibernation stays at never.
    t.push_back({.Control = L"CheckBox143", .Caption = L"不要让电脑休眠",
                 .ApplyList = {SetDword(HKLM, kSleepTimeout, L"ACSettingIndex", 0),
                               SetDword(HKLM, kHibernateTimeout, L"ACSettingIndex", 0),
                               SetString(HKLM, kPowerSchemes, L"ActivePowerScheme", kBalancedScheme)},
                 .UndoList = {SetDword(HKLM, kSleepTimeout, L"ACSettingIndex", 1800),
                              SetString(HKLM, kPowerSchemes, L"ActivePowerScheme", kBalancedScheme)},
                 .Layout = Row(30)});

    for (Tweak& tweak : t) {
        tweak.Tab = TabPage::General;
        tweak.DefaultChecked = false;
    }
    return tab;
}

}  // namespace

const CatalogueTab& GeneralTab() {
    static const CatalogueTab tab = Build();
    return tab;
}

}  // namespace vorlisk
