/*
 * Declares the main page's renderer that takes no arguments.
 */
#pragma once
void RenderMainPage();
