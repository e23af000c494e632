// Built-in apps tab (page 4): removes app packages that come with Windows. Removal cannot be
// reversed here, so every tweak runs its removal in both modes.
#include "catalogue/catalogue.h"

namespace vorlisk {

namespace {

using namespace steps;

struct Removal {
    const wchar_t* control;
    const wchar_t* caption;
    const wchar_t* pattern;  // package-name wildcard body, between the two asterisks
    int row;
};

// In focus order: number order, although CheckBox93 is displayed thirteenth.
const Removal kRemovals[] = {
    {L"CheckBox71", L"删除内置的Windows应用商店应用程序", L"windowsstore", 1},
    {L"CheckBox72", L"删除内置的Microsoft纸牌收藏应用程序", L"microsoftsolitairecollection", 2},
    {L"CheckBox73", L"删除内置3D生成器应用程序", L"3dbuilder", 3},
    {L"CheckBox74", L"删除内置摄像头应用程序", L"windowscamera", 4},
    {L"CheckBox75", L"删除内置警报和时钟应用程序", L"windowsalarms", 5},
    {L"CheckBox76", L"删除内置计算器应用程序", L"windowscalculator", 6},
    {L"CheckBox77", L"删除内置的GeT Office应用程序", L"officehub", 7},
    {L"CheckBox78", L"删除内置的GeT Skype应用程序", L"skypeapp", 8},
    {L"CheckBox79", L"删除内置的入门应用程序", L"getstarted", 9},
    {L"CheckBox80", L"删除内置音乐应用程序", L"zunemusic", 10},
    {L"CheckBox81", L"删除内置地图应用程序", L"windowsmaps", 11},
    {L"CheckBox82", L"删除内置货币应用程序", L"bingfinance", 12},
    {L"CheckBox83", L"删除内置电影和电视应用程序", L"zunevideo", 14},
    {L"CheckBox84", L"删除内置新闻应用程序", L"bingnews", 15},
    {L"CheckBox85", L"删除内置的OneNote应用程序", L"onenote", 16},
    {L"CheckBox86", L"删除内置的个人应用程序", L"people", 17},
    {L"CheckBox87", L"删除内置电话伴侣应用程序", L"windowsphone", 18},
    {L"CheckBox88", L"删除内置照片应用程序", L"windows.photos", 19},
    {L"CheckBox89", L"删除内置的运动应用程序", L"bingsports", 20},
    {L"CheckBox90", L"删除内置语音记录器应用程序", L"windowssoundrecorder", 21},
    {L"CheckBox91", L"删除内置天气应用程序", L"bingweather", 22},
    {L"CheckBox92", L"删除内置Xbox应用程序", L"xboxapp", 23},
    {L"CheckBox93", L"删除内置日历和邮件应用程序", L"windowscommunicationsapps", 13},
};

// Rows are 23 pixels apart from y 49, below the warning label.
BoxLayout Row(int row) {
    return BoxLayout{row, 49 + 23 * (row - 1), 300};
}

CatalogueTab Build() {
    CatalogueTab tab{TabPage::BuiltInApps, L"TabSheet3", L"Windows应用程序", L"ScrollBox3", {}, std::nullopt};
    tab.label = WarningLabel{
        .name = L"Label1",
        .x = 20, .y = 19, .width = 108, .height = 13,
        .text = L"这些行动无法撤销！",
        .textX86 = L"这些行动无法撤销！!",
        .widthX86 = 112,
        .colour = 0x000080,  // maroon
    };

    for (const Removal& r : kRemovals) {
        std::wstring command = LR"(cmd.exe /c powershell.exe "Get-AppxPackage *)" + std::wstring(r.pattern) +
                               LR"(* | Remove-AppxPackage")";
        tab.tweaks.push_back({.Control = r.control, .Tab = TabPage::BuiltInApps, .Caption = r.caption,
                              .DefaultChecked = false,
                              .ApplyList = {Guarded({RunHidden(command, PackageRemoved(r.pattern))})},
                              .SameInBothModes = true, .Layout = Row(r.row)});
    }
    return tab;
}

}  // namespace

const CatalogueTab& BuiltInAppsTab() {
    static const CatalogueTab tab = Build();
    return tab;
}

}  // namespace vorlisk
