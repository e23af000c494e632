// Resource ids shared by vorlisk.rc and the program.
#pragma once

#define IDR_PNG_BANNER 101
#define IDR_PNG_SHARE 102
