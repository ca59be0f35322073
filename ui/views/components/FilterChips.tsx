// A row of chips that filters a list: one filter is on at a time and the row
// is one tab stop; the arrow keys move between chips, Enter or Space turns
// the focused one on.
import * as ToggleGroup from "@radix-ui/react-toggle-group";
import { cx } from "./classNames";
import type { Choice } from "./ChoiceChips";
import css from "./Chips.module.css";

interface FilterChipsProps<V extends string> {
  label?: string;
  filters: readonly Choice<V>[];
  value: V;
  onChange(value: NoInfer<V>): void;
  className?: string;
}

export function FilterChips<V extends string>({
  label,
  filters,
  value,
  onChange,
  className,
}: FilterChipsProps<V>) {
  return (
    <ToggleGroup.Root
      type="single"
      className={cx(css.chips, className)}
      aria-label={label}
      value={value}
      onValueChange={(v) => {
        // Pressing the filter that is on keeps it on: there is always one.
        const chosen = filters.find((f) => f.value === v);
        if (chosen) onChange(chosen.value);
      }}
    >
      {filters.map((f) => (
        <ToggleGroup.Item key={f.value} value={f.value} className={css.chip}>
          {f.label}
        </ToggleGroup.Item>
      ))}
    </ToggleGroup.Root>
  );
}
