// Panels over a full-screen picture, made of sprites so that the picture's own pixels stay as
// they are: the information bar and the slideshow badge.
#ifndef VIEWER_OVERLAY_H
#define VIEWER_OVERLAY_H

#include <stdint.h>

#include "Album.h"

// Sprite palette set, every sprite hidden; the bar takes the album's captions.
void InitOverlay(const Album* album);

// Show and hide at vertical blank: these change only the sprites' places, at once; what the
// panels say is drawn by DrawPanels (the bar only when that changes).
void ShowInfoBar(uint32_t number, uint32_t count, int slideshow);
void ShowBadge(int shuffle, int seconds);
// The badge with the brightness's level instead.
void ShowBrightnessBadge(int level);

void HideInfoBar(void);
void HideBadge(void);

// Draws what the panels shown since the last call say. Called after the frame's changes to the
// screen: the panels sit low, so they are finished before the display reaches them.
void DrawPanels(void);

#endif
