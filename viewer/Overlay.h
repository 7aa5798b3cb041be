// Panels over a full-screen picture, made of sprites so that the picture's own pixels stay as
// they are: the information bar and the slideshow badge.
#ifndef VIEWER_OVERLAY_H
#define VIEWER_OVERLAY_H

#include <stdint.h>

// Sprite palette set, every sprite hidden.
void InitOverlay(void);

// Draw and show (the bar only when what it says changes). Called at vertical blank; the panels
// sit low on the screen, so they are finished before the display reaches them.
void ShowInfoBar(uint32_t number, uint32_t count, int slideshow);
void ShowBadge(int shuffle, int seconds);

void HideInfoBar(void);
void HideBadge(void);

#endif
