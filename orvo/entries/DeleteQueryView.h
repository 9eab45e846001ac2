/*
 * Declares the single call that writes the delete query page.
 */
#pragma once
void RenderDeleteQueryPage();
