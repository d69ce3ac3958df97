// The main form's global.
#include "app/Unit1.h"

TForm1* Form1 = nullptr;
