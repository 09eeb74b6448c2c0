// The page's entry: refuses to work when opened straight from the disk, otherwise starts the
// application controller and then the layout controller.
import { startApp } from './app.js?v=1.0.8';
import { initLayout } from './layout.js?v=1.0.8';

const ctx = startApp();
initLayout(ctx);
