export interface Stylesheet {
  path: string;
  text: string;
}
export function stylesheetsUnder(dir: string): string[];
export function selectorsOf(css: string): string[];
export function classesOf(selector: string): { local: Set<string>; global: Set<string> };
export function styleProblems(sheets: Stylesheet[]): string[];
export function checkStylesUnder(dir: string): string[];
