/** Joins the class names that apply (CSS Module names and conditions). */
export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}
