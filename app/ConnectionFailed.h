#pragma once

// What the user is told whenever a chosen channel or a dropped address cannot be had.
void SayConnectionFailed();
