/*
 * Holds the main window's layout as two tables, the controls and the menu tree, each built once on
 * its first call and returned by reference. TForm1 walks the control table in order, creating each
 * control and numbering it from 100. It walks the menu table to build the menu bar, giving each
 * item a command number in table order. So the order of entries is itself part of the layout.
 */
#include "app/form1_layout.h"

#include "build_settings.h"
#include "resources/resource_ids.h"

namespace vorlisk {

const std::vector<ControlEntry>& Form1Controls() {
    // Order matters: CreateControls finds a parent by name among the entries it has already
    // created, so Panel1 must come before Label2, Label3, Button5 and Button1. Label2's zero width
    // makes it measured from its header-font caption. Of these entries, only Button2 has a hint
    // and is the default button.
    static const std::vector<ControlEntry> controls{
        {L"Panel1", ControlKind::Panel, nullptr, {0, 0, 751, 68}},
        {L"Label2", ControlKind::Label, L"Panel1", {22, 10, 0, 0}, kForm1Caption, FontKind::Header, RGB(255, 255, 255)},
        {L"Label3", ControlKind::Label, L"Panel1", {50, 39, 110, 13}, build::kSiteAddressText, FontKind::Link,
         RGB(255, 255, 255), true},
        {L"Button5", ControlKind::Button, L"Panel1", {292, 20, 113, 28}, L"立即获取VPN", FontKind::Bold},
        {L"Button1", ControlKind::Button, L"Panel1", {416, 20, 113, 28}, L"我的IP地址"},
        {L"Bevel1", ControlKind::Bevel, nullptr, {0, 68, 751, 2}},
        {L"Button2", ControlKind::Button, nullptr, {21, 528, 140, 28}, L"应用所选内容", FontKind::Bold, CLR_INVALID,
         false, true, L"Windows防火墙允许在线"},
        {L"PageControl1", ControlKind::PageControl, nullptr, {22, 87, 539, 386}},
        {L"Button4", ControlKind::Button, nullptr, {172, 528, 140, 28}, L"撤消所选内容"},
        {L"ProgressBar1", ControlKind::ProgressBar, nullptr, {22, 488, 537, 25}},
        {L"Image2", ControlKind::Picture, nullptr, {338, 531, 58, 21}, L"", FontKind::Normal, CLR_INVALID, true, false,
         nullptr, IDR_PNG_SHARE},
        {L"Image1", ControlKind::Picture, nullptr, {576, 88, 160, 466}, L"", FontKind::Normal, CLR_INVALID, true, false,
         nullptr, IDR_PNG_BANNER},
    };
    return controls;
}

const std::vector<MenuSpec>& MainMenu1() {
    // Every item takes the next command number from 1000 in this order, separators ("-") included.
    // So RebootPC1 is 1000, N2 is 1002, Exit1 is 1008 and askManager1 is 1009. Inserting an item
    // renumbers all the items after it.
    static const std::vector<MenuSpec> menu{
        {L"File1", L"文件",
         {{L"RebootPC1", L"重新启动PC"},
          {L"ShutdownComputer1", L"关闭PC"},
          {L"N2", L"-"},
          {L"HideIPOnline1", L"在线隐藏IP地址"},
          {L"N3", L"-"},
          {L"OpenChangelog1", L"打开更改日志"},
          {L"OpenEULA1", L"打开EULA"},
          {L"N1", L"-"},
          {L"Exit1", L"退出"}}},
        {L"SystemUtilities1", L"实用程序",
         {{L"askManager1", L"任务管理器"},
          {L"RegistryEditor1", L"注册表编辑器"},
          {L"DiskCleanup1", L"磁盘清理"},
          {L"WindowsServices1", L"Windows服务"},
          {L"SystemConfig1", L"系统配置"},
          {L"EventsViewer1", L"事件查看器"},
          {L"WindowsUpdates1", L"Windows更新"},
          {L"WindowsFirewall1", L"防火墙"},
          {L"OpenHostsFile1", L"打开Hosts文件"},
          {L"SystemDetails1", L"系统详细信息"},
          {L"SystemRestore1", L"系统还原"},
          {L"UACSettings1", L"UAC设置"}}},
        {L"Help1", L"帮助", {{L"Homepage1", L"主页"}, {L"About1", L"关于"}}},
    };
    return menu;
}

}  // namespace vorlisk
