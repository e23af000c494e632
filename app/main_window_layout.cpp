/*
 * Describes the main window's controls and menu as tables, each built once on first call and
 * returned by reference for the window to create from. The controls' rectangles are 96-dpi figures
 * that the window scales to its own dpi. Because children find their parent through a handle slot,
 * a parent's entry has to come before its children's.
 */
#include "app/main_window_layout.h"

#include "build_settings.h"
#include "resources/resource_ids.h"

namespace vorlisk {

// A function-local static, so the table is built on first call only, and the returned reference
// stays valid until the program ends.
const std::vector<ControlEntry>& Form1Controls() {
    // Names Panel1's slot in Form1Handles. A child reads its parent's handle from there, so Panel1
    // must already be created and stored when its children are reached.
    constexpr auto inPanel1 = &Form1Handles::Panel1;
    // White text on the header panel's coloured ground (kPanel1Colour).
    constexpr COLORREF white = RGB(255, 255, 255);
    // The panel and the bevel span 751, the client width. The bevel starts at y 68, just below the
    // 68-high panel. Label2's zero size lets it grow to fit its text. Entries without a handle
    // slot are never looked up later, though Label3 and the pictures still send their commands
    // when clicked.
    static const std::vector<ControlEntry> controls{
        {.name = L"Panel1", .kind = ControlKind::Panel, .place = {0, 0, 751, 68}, .handle = &Form1Handles::Panel1},
        {.name = L"Label2", .kind = ControlKind::Label, .parent = inPanel1, .place = {22, 10, 0, 0},
         .caption = kForm1Caption, .font = FontKind::Header, .textColour = white},
        {.name = L"Label3", .kind = ControlKind::Label, .parent = inPanel1, .place = {50, 39, 110, 13},
         .caption = build::kSiteAddressText, .font = FontKind::Link, .textColour = white, .handCursor = true,
         .command = Command::Label3},
        {.name = L"Button5", .kind = ControlKind::Button, .parent = inPanel1, .place = {292, 20, 113, 28},
         .caption = L"立即获取VPN", .font = FontKind::Bold, .command = Command::Button5,
         .handle = &Form1Handles::Button5},
        {.name = L"Button1", .kind = ControlKind::Button, .parent = inPanel1, .place = {416, 20, 113, 28},
         .caption = L"我的IP地址", .command = Command::Button1, .handle = &Form1Handles::Button1},
        {.name = L"Bevel1", .kind = ControlKind::Bevel, .place = {0, 68, 751, 2}},
        {.name = L"Button2", .kind = ControlKind::Button, .place = {21, 528, 140, 28}, .caption = L"应用所选内容",
         .font = FontKind::Bold, .defaultButton = true, .hint = L"Windows防火墙允许在线", .command = Command::Button2,
         .handle = &Form1Handles::Button2},
        {.name = L"PageControl1", .kind = ControlKind::PageControl, .place = {22, 87, 539, 386},
         .handle = &Form1Handles::PageControl1},
        {.name = L"Button4", .kind = ControlKind::Button, .place = {172, 528, 140, 28}, .caption = L"撤消所选内容",
         .command = Command::Button4, .handle = &Form1Handles::Button4},
        {.name = L"ProgressBar1", .kind = ControlKind::ProgressBar, .place = {22, 488, 537, 25},
         .handle = &Form1Handles::ProgressBar1},
        {.name = L"Image2", .kind = ControlKind::Picture, .place = {338, 531, 58, 21},
         .handCursor = true, .picture = {IDR_PNG_SHARE, IDR_PNG_SHARE_2X}, .command = Command::Image2},
        {.name = L"Image1", .kind = ControlKind::Picture, .place = {576, 88, 160, 466},
         .handCursor = true, .picture = {IDR_PNG_BANNER, IDR_PNG_BANNER_2X}, .command = Command::Image1},
    };
    return controls;
}

// Three drop-downs in bar order. The language command is not in this tree; it is appended to the
// bar after Help.
const std::vector<MenuSpec>& MainMenu1() {
    // Separators carry Command::None and the caption "-". The tab in RefreshState1's caption puts
    // "F5" in the menu's shortcut column, but the key itself only works through the window's
    // accelerator table.
    static const std::vector<MenuSpec> menu{
        {L"File1", L"文件",
         {{Command::RebootPC1, L"RebootPC1", L"重新启动PC"},
          {Command::ShutdownComputer1, L"ShutdownComputer1", L"关闭PC"},
          {Command::None, L"N2", L"-"},
          {Command::HideIPOnline1, L"HideIPOnline1", L"在线隐藏IP地址"},
          {Command::None, L"N3", L"-"},
          {Command::OpenChangelog1, L"OpenChangelog1", L"打开更改日志"},
          {Command::OpenEULA1, L"OpenEULA1", L"打开EULA"},
          {Command::RefreshState1, L"RefreshState1", L"刷新状态\tF5"},
          {Command::RestoreRun1, L"RestoreRun1", L"恢复运行前的状态…"},
          {Command::None, L"N1", L"-"},
          {Command::Exit1, L"Exit1", L"退出"}}},
        {L"SystemUtilities1", L"实用程序",
         {{Command::askManager1, L"askManager1", L"任务管理器"},
          {Command::RegistryEditor1, L"RegistryEditor1", L"注册表编辑器"},
          {Command::DiskCleanup1, L"DiskCleanup1", L"磁盘清理"},
          {Command::WindowsServices1, L"WindowsServices1", L"Windows服务"},
          {Command::SystemConfig1, L"SystemConfig1", L"系统配置"},
          {Command::EventsViewer1, L"EventsViewer1", L"事件查看器"},
          {Command::WindowsUpdates1, L"WindowsUpdates1", L"Windows更新"},
          {Command::WindowsFirewall1, L"WindowsFirewall1", L"防火墙"},
          {Command::OpenHostsFile1, L"OpenHostsFile1", L"打开Hosts文件"},
          {Command::SystemDetails1, L"SystemDetails1", L"系统详细信息"},
          {Command::SystemRestore1, L"SystemRestore1", L"系统还原"},
          {Command::UACSettings1, L"UACSettings1", L"UAC设置"}}},
        {L"Help1", L"帮助",
         {{Command::Homepage1, L"Homepage1", L"主页"}, {Command::About1, L"About1", L"关于"}}},
    };
    return menu;
}

}  // namespace vorlisk
