// The build's style check: component classes only in CSS Modules, no class
// name defined twice. Fixtures show it fails; the real tree passes.
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { checkStylesUnder, styleProblems } from "../../../scripts/styleCheck.mjs";

const UI = fileURLToPath(new URL("../..", import.meta.url));

describe("style check", () => {
  it.each([
    [
      "a class in the global sheet",
      [{ path: "theme/app.css", text: "body { margin: 0 }\n.row { gap: 1px }" }],
      1,
    ],
    [
      "one class name in two modules (the reader's and the sheets' rows)",
      [
        { path: "reader/VerseRow.module.css", text: ".row { display: flex }" },
        { path: "sheets/parts.module.css", text: "@media (max-width: 480px) { .row:hover { gap: 2px } }" },
      ],
      1,
    ],
    [
      "a :global class in a module",
      [{ path: "a/A.module.css", text: ":global(.nv-chip) { color: red }" }],
      1,
    ],
    [
      "elements, ids, attributes, at-rules and decimals only",
      [
        {
          path: "theme/app.css",
          text: '/* .not-a-class */ html, #root { margin: 0 } @media (max-width: 359.98px) { [data-x="a.b"] { opacity: 0.5 } } @keyframes k { 50% { opacity: .3 } }',
        },
      ],
      0,
    ],
    [
      "distinct names across modules, compound selectors",
      [
        {
          path: "a/A.module.css",
          text: ".pill[data-state='x'] b, .pill svg { width: 1px } :is(.tile, .cell):hover { x: y }",
        },
        { path: "b/B.module.css", text: ".other > .inner { x: y }" },
      ],
      0,
    ],
  ])("%s", (_name, sheets, count) => {
    expect(styleProblems(sheets)).toHaveLength(count);
  });

  it("names both files of a duplicate", () => {
    const [problem] = styleProblems([
      { path: "x/One.module.css", text: ".swatch { width: 10px }" },
      { path: "y/Two.module.css", text: ".swatch { width: 28px }" },
    ]);
    expect(problem).toContain("x/One.module.css");
    expect(problem).toContain("y/Two.module.css");
  });

  it("passes on the front end's stylesheets", () => {
    expect(checkStylesUnder(UI)).toEqual([]);
  });
});
