// Builds the verse stage and reader view harness pages for the browser tests
// and the stage and reader benchmarks.
import { harnessConfig } from "../support/harnessVite.mjs";

export default harnessConfig(import.meta.url, ["stage.html", "view.html"]);
