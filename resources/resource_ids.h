// Resource ids shared by the resource scripts (images.rc) and the program.
#pragma once

#define IDR_PNG_BANNER 101
#define IDR_PNG_SHARE 102
#define IDR_PNG_BANNER_2X 103
#define IDR_PNG_SHARE_2X 104
