#pragma once

#include <QObject>

#include "platform/com/Unknown.h"
