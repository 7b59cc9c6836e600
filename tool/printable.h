// printable(), which makes outside text fit for a message, is the stand-in's
// (standin/standin.h), so that the tool and the stand-in's own messages
// show such text by one rule.
#pragma once

#include "standin/standin.h"
