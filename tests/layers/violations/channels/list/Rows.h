#pragma once

#include "Rows.h"
#include "app/TForm1.h"
#include "channels/list/ChannelList.h"
#include "platform/forms/Form.h"
