// The heap of a short-lived process in transparent huge pages where the system offers
// them. Each small page of memory costs one fault when first touched, and a request
// touches a few hundred of them; one huge page costs one fault. Without huge pages
// (or under a sanitizer's allocator) nothing changes.
#pragma once

// Call first thing in main, once; the heap then stays with the process until it ends.
void PlaceHeapInHugePages();
