// A row of chips of which exactly one is chosen: a radio group, so the row is
// one tab stop and the arrow keys move the choice.
import * as RadioGroup from "@radix-ui/react-radio-group";
import { cx } from "./classNames";
import css from "./Chips.module.css";

export interface Choice<V extends string> {
  value: V;
  label: string;
}

interface ChoiceChipsProps<V extends string> {
  label: string;
  choices: readonly Choice<V>[];
  value: V;
  onChange(value: NoInfer<V>): void;
  className?: string;
}

export function ChoiceChips<V extends string>({
  label,
  choices,
  value,
  onChange,
  className,
}: ChoiceChipsProps<V>) {
  return (
    <RadioGroup.Root
      className={cx(css.chips, className)}
      aria-label={label}
      value={value}
      orientation="horizontal"
      onValueChange={(v) => {
        const chosen = choices.find((c) => c.value === v);
        if (chosen) onChange(chosen.value);
      }}
    >
      {choices.map((c) => (
        <RadioGroup.Item key={c.value} value={c.value} className={css.chip}>
          {c.label}
        </RadioGroup.Item>
      ))}
    </RadioGroup.Root>
  );
}
