#pragma once

#include <QWidget>

#include "app/TForm1.h"
#include "platform/forms/Form.h"
