#pragma once
// The camera the engine draws from, as the render layer sees it: debug drawing loads its view
// matrix, particle systems sort by and orient to it. The engine sets it whenever its camera
// changes (nullptr: none). Not owned; main thread only.
class TCamera;

void SetRenderCamera(const TCamera* camera);
const TCamera* RenderCamera();
