/* msvcrt.dll's permission flags for _open, as far as this project uses them. */
#pragma once

#define _S_IWRITE 0x0080
#define _S_IREAD  0x0100
