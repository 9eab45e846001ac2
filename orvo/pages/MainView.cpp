// The main page: the frame a user starts from.
#include "orvo/pages/MainView.h"

#include "orvo/pages/Template.h"

void RenderMainPage() {
  WritePage("diary2.htm", "diary2.htm",
            {Placeholder("***ORVO_PATH***", OrvoPathValue), Placeholder("***METHOD***", MethodValue),
             Placeholder("***USER_ID***", UserIdValue)});
}
