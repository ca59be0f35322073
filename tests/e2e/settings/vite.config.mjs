// Builds the whole-app harness page (the page's own assembly over
// localStorage) for the browser tests and the theme benchmark.
import { harnessConfig } from "../support/harnessVite.mjs";

export default harnessConfig(import.meta.url, ["app.html"]);
